// A host that runs all day: the built library loaded with dlopen, and the report window
// opened, previewed and closed two hundred times, modeless and modal in turn. Whatever a
// closed window kept (its query, its pages, its preview, the window itself) shows as
// resident memory growing cycle after cycle; the first cycles fill Qt's caches and are not
// counted.

#include "ErpDatabaseFixture.h"
#include "HostSession.h"
#include "TestTimers.h"

#include "ui/DialogService.h"
#include "ui/ScriptedDialogService.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace talix;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr int kCycles = 200;     // modeless and modal in turn: 100 of each
constexpr int kWarmUp = 20;      // cycles that fill caches before the baseline
constexpr double kMaxGrowth = 2; // MiB over all the cycles after the warm-up

// Resident memory in MiB once the allocator has given back what it holds free and Qt's
// pixmap cache is emptied, so the figure follows what the process still uses, not how the
// heap happens to be cut up. (The styles cache what they draw per palette, and every window
// has palettes of its own: that cache grows to its limit, 10 MB, over the first hundred
// windows and then stays.)
double residentMiB()
{
    QPixmapCache::clear();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1;
}

QWidget* topLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

QWidget* childOf(QWidget* window, const char* name)
{
    return window ? window->findChild<QWidget*>(QLatin1String(name)) : nullptr;
}

class ShippingDetailsSoak : public testing::Test {
protected:
    void SetUp() override
    {
        auto scripted = std::make_unique<ui::ScriptedDialogService>();
        dialogs = scripted.get();
        ui::setDialogService(std::move(scripted));
        host.logOn(erp.folder());
        host.loadModule(QStringLiteral(TALIX_MODULE_PATH));
        host.synchronise(1, 1);
    }
    void TearDown() override { timers.reset(); }

    // In the open report window: the invoice typed, "&Visualiza", the preview closed with Esc
    // once it is up, the window closed with "&Sair". False when a step found nothing to act on.
    bool previewAndClose(QWidget* window)
    {
        auto* invoice = window ? window->findChild<QLineEdit*>(QStringLiteral("edInvoice")) : nullptr;
        if (!invoice)
            return false;
        invoice->setText(QStringLiteral("EXP-2024/001"));
        bool previewed = false;
        timers->once(
            [] {
                QWidget* preview = topLevel(QStringLiteral("F_Preview"));
                return preview && preview->isActiveWindow();
            },
            [&previewed] {
                previewed = true;
                QTest::keyClick(topLevel(QStringLiteral("F_Preview")), Qt::Key_Escape);
            });
        QTest::mouseClick(childOf(window, "B_Visualiza"), Qt::LeftButton);
        QTest::mouseClick(childOf(window, "B_Sair"), Qt::LeftButton);
        return previewed;
    }

    bool modelessCycle()
    {
        host.showReport(false);
        QPointer<QWidget> window = topLevel(QStringLiteral("F_RShippingDetails"));
        if (!window || !QTest::qWaitForWindowActive(window))
            return false;
        const bool done = previewAndClose(window);
        QCoreApplication::sendPostedEvents();
        return done && window.isNull();
    }

    bool modalCycle()
    {
        bool done = false;
        timers->once(
            [] {
                QWidget* window = topLevel(QStringLiteral("F_RShippingDetails"));
                return window && window->isActiveWindow();
            },
            [this, &done] { done = previewAndClose(topLevel(QStringLiteral("F_RShippingDetails"))); });
        host.showReport(true);
        QCoreApplication::sendPostedEvents();
        return done;
    }

    test::ErpDatabaseFixture erp;
    host::HostSession host;
    ui::ScriptedDialogService* dialogs = nullptr;
    std::optional<test::TestTimers> timers{std::in_place};
};

TEST_F(ShippingDetailsSoak, ClosedWindowsGiveTheirMemoryBack)
{
    if (kSanitized)
        GTEST_SKIP() << "a sanitizer's allocator keeps freed memory on purpose";
    double baseline = -1;
    QList<double> samples;
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        const bool modeless = cycle % 2 == 1;
        ASSERT_TRUE(modeless ? modelessCycle() : modalCycle())
            << "cycle " << cycle << (modeless ? " (modeless)" : " (modal)") << ": "
            << dialogs->messageTexts().join(u'|').toStdString();
        if (cycle == kWarmUp)
            baseline = residentMiB();
        if (cycle % 20 == 0)
            samples << residentMiB();
    }
    ASSERT_GT(baseline, 0);
    QStringList figures;
    for (double s : std::as_const(samples))
        figures << QString::number(s, 'f', 1);
    const double growth = samples.last() - baseline;
    EXPECT_LT(growth, kMaxGrowth) << growth << " MiB; "
                                  << "resident MiB every 20 cycles: " << figures.join(u' ').toStdString();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u'|').toStdString();
    host.libExit();
    host.unloadModule();
}

} // namespace
