#include <QApplication>
#include <gtest/gtest.h>

namespace {

// The report engine measures text with the font database and the viewer is a widget:
// both need an application object for the whole test run.
class QtEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_platform_report";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

const auto* const registered = testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
