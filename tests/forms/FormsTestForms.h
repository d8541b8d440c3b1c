#pragma once

#include "C_Consult_Form5.h"
#include "C_Form5.h"

#include <QStringList>

// Descendants of the base forms as the module's windows are: a few controls of their own
// and handlers that log what they saw.
class TestSingleForm : public TF_Single_Form5 {
    Q_OBJECT
public:
    using TF_Single_Form5::TF_Single_Form5;
};

class TestConsultForm : public TF_Consult_Form5 {
    Q_OBJECT
public:
    using TF_Consult_Form5::TF_Consult_Form5;
    QStringList log;
    Q_INVOKABLE void B_LocalizaClick(QObject* sender);
    Q_INVOKABLE void edFiltroExit(QObject* sender);
};
