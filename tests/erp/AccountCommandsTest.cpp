// talix-erp's account commands on the embedded database (the salted hashes).
#include "AccountSteps.h"
#include "ErpDatabase.h"

#include <QTemporaryDir>

namespace {

TEST(AccountCommands, EachChangeShowsInTheNextLogOn)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("erp");
    talix::erp::createErpDatabase(folder);
    talix::test::runAccountSteps(folder, QProcessEnvironment::systemEnvironment(), "ORA-28000");
}

} // namespace
