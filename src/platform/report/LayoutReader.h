#pragma once

#include "ReportLayout.h"

#include <QJsonObject>

namespace talix::report {

// Reads a report layout from its JSON form (the "report" object of a form resource).
//
//   {
//     "name": "RB_Relatorio", "documentName": "Report",
//     "documentInfo": { "title": "Shipping Details {ppDBText13}", "subject": "{ppDBText31}",
//                       "author": "", "keywords": "" }   (items named in braces: what they
//                                                         print for the first row)
//     "outline": true,   (an outline entry at every group break and at the summary)
//     "page": { "paper": "A4", "width": 210.079, "height": 297.127,
//               "orientation": "portrait" | "landscape",
//               "margins": { "left": 6.35, "top": 6.35, "right": 6.35, "bottom": 6.35 } },
//     "columns": { "count": 1, "width": 197.3, "spacing": 0 },
//     "font": { ...default font of every item... },
//     "bands": { "title" | "header" | "detail" | "summary" | "footer": band },
//     "groups": [ { "name": "ppGroup3", "breakField": "IDCONTAINER", "newPage": false,
//                   "reprintOnSubsequent": false, "keepWithDetail": true,
//                   "header": band, "footer": band } ]
//   }
//   band: { "name": "ppDetailBand1", "height": 4.233, "stretch": false, "visible": true,
//           "outlineText": "{ppLabel11} {ppDBText1}",   (group header and summary; empty:
//                                                         the texts of the band's first line)
//           "items": [ item, ... ] }
//   item: { "type": "label" | "dbText" | "dbCalc" | "line" | "image" | "memo" | "dbMemo"
//                   | "systemVariable",
//           "name": "ppDBText1", "left": 0, "top": 0, "width": 10, "height": 4.233,
//           "visible": true, "tag": 0,
//           text items: "font": { "family": "Arial", "size": 8, "bold": false,
//                                 "italic": false, "underline": false, "color": "#000000" },
//                       "alignment": "left" | "center" | "right", "autoSize": false,
//                       "transparent": true, "backgroundColor": "#ffffff"
//           label: "caption";  memo: "caption" (text or array of lines), "stretch" (true)
//           dbText: "field", "displayFormat";  dbMemo: "field", "stretch" (true)
//           dbCalc: "field", "function": "sum" | "count", "resetGroup", "displayFormat"
//           line: "thickness" (points, 0.75), "position": "top" | "bottom" | "left" | "right",
//                 "color"
//           image: "stretch", "center", "keepAspect", "picture" (base64 PNG/JPEG)
//           systemVariable: "variable": "date" | "time" | "dateTime" | "pageNumber"
//                           | "pageCount" | "pageNofM", "displayFormat"
//                           (pageNofM: "%1" page, "%2" count; default "Page %1 of %2")
//         }
// Numbers are millimetres unless stated. Unknown keys, unknown types and enum values,
// wrong value types, duplicate item names and a group named by a sum that does not
// exist are refused with a ReportError naming `origin` and the JSON path, e.g.
// "F_RShippingDetails: report.bands.detail.items[2] (ppDBText8): unknown key \"fnt\"".
// Field names are checked later, against the data source, when the report runs.
TALIXREPORT_EXPORT ReportLayout readLayout(const QJsonObject& json, const QString& origin,
                                           const QString& basePath = QStringLiteral("report"));

} // namespace talix::report
