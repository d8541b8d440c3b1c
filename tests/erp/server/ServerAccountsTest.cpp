// talix-erp's account commands on the ERP's PostgreSQL server: the ERP's tables and the login
// roles kept in step.
#include "../AccountSteps.h"
#include "ErpServerSuite.h"

namespace {

class ServerAccountsTest : public talix::test::ErpServerSuite {
protected:
    static void SetUpTestSuite() { buildErpServer(); }
};

TEST_F(ServerAccountsTest, EachChangeShowsInTheNextLogOn)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TALIX_ADMIN_USER_NAME", qEnvironmentVariable("TALIX_TEST_PG_USER"));
    env.insert("TALIX_ADMIN_PASSWORD", qEnvironmentVariable("TALIX_TEST_PG_PASSWORD"));
    talix::test::runAccountSteps(erpServer->folder(), env, "not permitted to log in");
}

} // namespace
