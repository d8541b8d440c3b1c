// Cargo manifests of the transport management system.

#include "ServiceRegistration_p.h"
#include "ServiceUnits_p.h"
#include "soap/RemotableClass.h"
#include "soap/TRemotable.h"

using namespace talix::soap;

namespace WSMDFe {

namespace {

// Operations in the order of the service description.
const InterfaceType& IMDFe()
{
    static const InterfaceType type{QStringLiteral("IMDFe"),
                                    {"BuscarMDFes", "BuscarMDFesPorCarga", "BuscarMDFesPorPeriodo",
                                     "BuscarMDFePorProtocolo", "SolicitarEncerramentoMDFePorChaveCTe",
                                     "EnviarArquivoXMLMDFe", "ConsultaStatusMDFePorChaveCTe", "SolicitarEmissaoMDFe",
                                     "BuscarMDFesPorMDFeManual", "EnviarMDFeAquaviario",
                                     "AtualizarSituacaoMDFeAquaviario"}};
    return type;
}

// This unit's own class for the service's boolean result wrapper; the other fiscal units declare theirs.
const RemotableClass& RetornoOfboolean2()
{
    static const RemotableClass type{QStringLiteral("RetornoOfboolean2"), &TRemotable::staticClass(), {}};
    return type;
}

} // namespace

void initialization(const ServiceHosts& hosts)
{
    registerTransportService(hosts, IMDFe(), RetornoOfboolean2());
}

} // namespace WSMDFe
