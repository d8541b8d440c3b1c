// The lower layers' tests cannot read the report window's resource, so they run a copy of its
// report query (tests/support/ShippingDetailsSql.h). The copy must stay the resource's text.

#include "ShippingDetailsResource.h"
#include "ShippingDetailsSql.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(ShippingDetailsSqlCopy, IsTheResourcesReportQueryLineForLine)
{
    const QStringList resource = ShippingDetailsResource().reportSql();
    const QStringList copy = talix::test::shippingDetailsReportSql();
    ASSERT_FALSE(resource.isEmpty());
    const qsizetype lines = std::min(resource.size(), copy.size());
    for (qsizetype i = 0; i < lines; ++i)
        ASSERT_EQ(copy.at(i).toStdString(), resource.at(i).toStdString()) << "line " << i + 1;
    EXPECT_EQ(copy.size(), resource.size());
}
