// Trip monitoring requests of the ApisulLog service.

#include "ServiceRegistration_p.h"
#include "ServiceUnits_p.h"
#include "soap/RemotableClass.h"
#include "soap/TRemotable.h"
#include "soap/TRemotableTypeRegistry.h"

using namespace talix::soap;

namespace ApisulLog {

namespace {

// Operations in the order of the service description.
const InterfaceType& ISMP()
{
    static const InterfaceType type{QStringLiteral("ISMP"),
                                    {"InsereSMP", "BuscaSMP", "BuscaListaSMP", "CancelaSMP", "InserePontoSMP",
                                     "FinalizaSMP", "BuscaTiposCarga", "BuscaTipoCarga", "BuscaSMPPlanoViagem",
                                     "AtualizaPreSMPCarregamento", "ReprogramaSMP", "InserePreSMP"}};
    return type;
}

// SMPModeloIntegracao extends BaseModeloIntegracao in the service's own types.
const RemotableClass& BaseModeloIntegracao2()
{
    static const RemotableClass type{QStringLiteral("BaseModeloIntegracao2"), &TRemotable::staticClass(), {}};
    return type;
}
const RemotableClass& SMPModeloIntegracao2()
{
    static const RemotableClass type{QStringLiteral("SMPModeloIntegracao2"), &BaseModeloIntegracao2(), {}};
    return type;
}

} // namespace

void initialization(const ServiceHosts& hosts)
{
    const QString nameSpace = httpNamespace(hosts.placeholderNamespace, QStringLiteral("/"));
    registerInterface(
        {ISMP(), nameSpace, QStringLiteral("utf-8"), nameSpace + QStringLiteral("ISMP/%operationName%"), true});
    // The service's result types live with its models: the results take their namespace.
    const QString models = dataContractNamespace(hosts, QStringLiteral("ApisulLog.Integracao.Modelo"));
    registerOperationEntries(ISMP(), namespaceAttribute(models));

    TRemotableTypeRegistry& types = remotableTypeRegistry();
    types.RegisterXSClass(BaseModeloIntegracao2(), models, QStringLiteral("BaseModeloIntegracao2"),
                          QStringLiteral("BaseModeloIntegracao"));
    types.RegisterXSClass(SMPModeloIntegracao2(), models, QStringLiteral("SMPModeloIntegracao2"),
                          QStringLiteral("SMPModeloIntegracao"));
}

} // namespace ApisulLog
