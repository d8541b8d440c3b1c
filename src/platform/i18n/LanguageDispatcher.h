#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

class QTranslator;

namespace talix::i18n {

class Translator;

// Holds the active language of the application's translated windows (numbers count
// from 1) and re-translates every attached translator when it changes. Qt's own texts
// (print and file dialogs, standard buttons) follow it too: Qt's translation of the
// language (1 Portuguese, 2 Spanish; none for English) is installed in the application
// while the dispatcher lives.
class Q_DECL_EXPORT LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    explicit LanguageDispatcher(QObject* parent = nullptr);
    ~LanguageDispatcher() override;

    const QStringList& languages() const { return m_languages; }
    void setLanguages(const QStringList& names); // index 0 is language 1

    int activeLanguage() const { return m_active; }
    // Any number is accepted and passed on; translators ignore languages they lack.
    void setActiveLanguage(int language);
    QString languageName() const; // "" for a number outside the list

    void attach(Translator* translator); // not owned; detached on its destruction
    void detach(Translator* translator);
    int translatorCount() const { return int(m_translators.size()); }

signals:
    void activeLanguageChanged(int language);

private:
    QStringList m_languages;
    int m_active = 1;
    std::vector<Translator*> m_translators;
    std::unique_ptr<QTranslator> m_qtTexts; // installed in the application, or null
};

} // namespace talix::i18n
