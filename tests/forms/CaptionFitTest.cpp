// The windows were sized for the original desktop font: with the face that stands in for it,
// every caption and list item must still fit its control at the size the resource gives.
#include "C_Consult_Form5.h"
#include "C_Form5.h"
#include "C_Global_Form5.h"
#include "C_Print_Form5.h"
#include "NumEdit.h"
#include "U_Preview.h"

#include "UiTestSupport.h"
#include "ui/ControlFit.h"

#include "ui/Application.h"

#include <gtest/gtest.h>

#include <functional>

using namespace talix;
using talix::ui::Application;

namespace {

TF_Preview* previewOnPage(int page)
{
    auto* preview = Application::instance().createForm<TF_Preview>();
    preview->findChild<TNumEdit*>(QStringLiteral("NumEdit1"))->setValue(page);
    return preview;
}

struct WindowCase {
    const char* name;
    std::function<ui::Form*()> create;
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

class CaptionFit : public ::testing::TestWithParam<WindowCase> {};

TEST_P(CaptionFit, EveryCaptionAndListItemFitsItsControl)
{
    ui::Form* form = GetParam().create();
    ASSERT_TRUE(test::showActive(form));
    EXPECT_EQ(test::misfits(*form).join(QLatin1String("\n")).toStdString(), "");
    form->free();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CaptionFit,
    ::testing::Values(
        WindowCase{"TF_Global_Form5", [] { return Application::instance().createForm<TF_Global_Form5>(); }},
        WindowCase{"TF_Single_Form5", [] { return Application::instance().createForm<TF_Single_Form5>(); }},
        WindowCase{"TF_Consult_Form5", [] { return Application::instance().createForm<TF_Consult_Form5>(); }},
        WindowCase{"TF_Print_Form5", [] { return Application::instance().createForm<TF_Print_Form5>(); }},
        WindowCase{"TF_Preview", [] { return Application::instance().createForm<TF_Preview>(); }},
        // The page box holds the number of a long report's last page, thousands separator
        // included.
        WindowCase{"TF_PreviewOnPage2334", [] { return previewOnPage(2334); }},
        WindowCase{"TF_PreviewOnPage23000", [] { return previewOnPage(23000); }}),
    [](const ::testing::TestParamInfo<WindowCase>& row) { return std::string(row.param.name); });

// A disabled tool-bar button looks disabled: its caption leaves the colour the resource
// gives enabled buttons, and the button shows otherwise than when enabled.
TEST(DisabledLook, ADisabledButtonLooksDisabled)
{
    auto* form = Application::instance().createForm<TF_Consult_Form5>();
    ASSERT_TRUE(test::showActive(form));
    auto* button = form->findChild<QToolButton*>(QStringLiteral("B_Localiza"));
    ASSERT_NE(button, nullptr);
    const QColor enabledCaption = button->palette().color(QPalette::Active, QPalette::ButtonText);
    const QImage enabled = button->grab().toImage();
    button->setEnabled(false);
    EXPECT_NE(button->palette().color(QPalette::Disabled, QPalette::ButtonText), enabledCaption);
    EXPECT_NE(button->grab().toImage(), enabled);
    form->free();
}

} // namespace
