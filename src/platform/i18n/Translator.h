#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

namespace talix::i18n {

class LanguageDispatcher;

// The captions of one window in every language. Each entry names a target text
// ("B_Sair.caption", "form.caption", "msg.button.yes") and lists its text per language;
// applying a language hands every text to the setter registered for its target.
class Q_DECL_EXPORT Translator : public QObject {
    Q_OBJECT
public:
    using Setter = std::function<void(const QString& text)>;

    explicit Translator(QObject* parent = nullptr);
    ~Translator() override;

    void setLanguages(const QStringList& names);
    const QStringList& languages() const { return m_languages; }
    // texts[i] is the text in language i + 1.
    void addEntry(const QString& target, const QStringList& texts);
    QStringList targets() const { return m_order; }
    // The text of a target in a language; "" when absent.
    QString text(const QString& target, int language) const;
    // The text of a target in the current language (falls back to language 1).
    QString text(const QString& target) const;

    // Where a target's text goes; a target without a setter is only readable through text().
    void bind(const QString& target, Setter setter);

    int currentLanguage() const { return m_current; }
    // Applies a language; numbers outside 1..languages().size() leave every text as it is.
    void translate(int language);

    void setDispatcher(LanguageDispatcher* dispatcher); // attaches and applies its language
    LanguageDispatcher* dispatcher() const;

private:
    QStringList m_languages;
    QStringList m_order;
    QHash<QString, QStringList> m_texts;
    QHash<QString, Setter> m_setters;
    int m_current = 1;
    QPointer<LanguageDispatcher> m_dispatcher;
};

} // namespace talix::i18n
