#include "LanguageDispatcher.h"

#include "Translator.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <algorithm>

namespace talix::i18n {

namespace {

// Qt's translation of its own texts for a language of the windows; null for English, for
// a language Qt has no file of, and where no application runs.
std::unique_ptr<QTranslator> qtTextsFor(int language)
{
    const char* locale = language == 1 ? "pt_BR" : language == 2 ? "es" : nullptr;
    if (!locale || !QCoreApplication::instance())
        return nullptr;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + QLatin1String(locale),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return translator;
}

} // namespace

LanguageDispatcher::LanguageDispatcher(QObject* parent)
    : QObject(parent)
{
}

LanguageDispatcher::~LanguageDispatcher()
{
    // Translators outlive the dispatcher in some windows; make them forget it.
    const auto translators = m_translators;
    for (Translator* t : translators)
        t->setDispatcher(nullptr);
    if (m_qtTexts && QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_qtTexts.get());
}

void LanguageDispatcher::setLanguages(const QStringList& names)
{
    m_languages = names;
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    m_active = language;
    if (m_qtTexts && QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_qtTexts.get());
    m_qtTexts = qtTextsFor(language);
    if (m_qtTexts)
        QCoreApplication::installTranslator(m_qtTexts.get());
    // Copy: a translator may detach itself while applying the language.
    const auto translators = m_translators;
    for (Translator* t : translators)
        t->translate(language);
    emit activeLanguageChanged(language);
}

QString LanguageDispatcher::languageName() const
{
    return (m_active >= 1 && m_active <= m_languages.size()) ? m_languages.at(m_active - 1) : QString();
}

void LanguageDispatcher::attach(Translator* translator)
{
    if (std::find(m_translators.begin(), m_translators.end(), translator) == m_translators.end())
        m_translators.push_back(translator);
}

void LanguageDispatcher::detach(Translator* translator)
{
    std::erase(m_translators, translator);
}

} // namespace talix::i18n
