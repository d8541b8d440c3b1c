#pragma once

#include "soap/InterfaceType.h"

#include <QString>

struct ServiceHosts;
namespace talix::soap {
struct RemotableClass;
}

// How one interface is registered: its namespace, encoding and SOAP action pattern, and whether it
// is called in document style.
struct InterfaceRegistration {
    const talix::soap::InterfaceType& type;
    QString nameSpace;
    QString wsdlEncoding;
    QString soapAction;
    bool document;
};

// RegisterInterface, RegisterDefaultSOAPAction and, for document style, RegisterInvokeOptions.
void registerInterface(const InterfaceRegistration& registration);

// One method entry per operation in interface order, the return named after the operation plus
// "Result" (optional and nillable), each followed by its result entry carrying resultAttribute
// (nillable). An empty resultAttribute registers the method entries alone.
void registerOperationEntries(const talix::soap::InterfaceType& type, const QString& resultAttribute);

// "http://host" + path, or empty when the installation names no host.
QString httpNamespace(const QString& host, const QString& path);
// A data-contract namespace: the schema host, "/2004/07/" and the dotted contract namespace.
QString dataContractNamespace(const ServiceHosts& hosts, const QString& contractNamespace);

QString returnNameAttribute(const QString& name);   // [ReturnName="name"]
QString namespaceAttribute(const QString& uri);     // [Namespace="uri"]
QString itemNameAttribute(const QString& itemName); // [ArrayItemName="itemName"]

// A unit of the transport management system: the interface in document style under the
// placeholder namespace, its operation entries in the SGT.WebService data contract, and the
// unit's own class for the boolean result wrapper registered there as "RetornoOfboolean".
void registerTransportService(const ServiceHosts& hosts, const talix::soap::InterfaceType& type,
                              const talix::soap::RemotableClass& booleanResult);
