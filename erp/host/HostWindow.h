#pragma once

#include <QMainWindow>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace talix::host {

class ConnectionWatch;
class HostSession;

// The ERP's main window as far as the report module is concerned: the session's language,
// the report command (modal and modeless) and the state of the session (user, database and
// the language the module speaks, in the status bar).
class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HostWindow(HostSession& session, QWidget* parent = nullptr);

    ConnectionWatch& connectionWatch() const { return *m_watch; }

private:
    void resynchronise();
    void openReport(bool modal);
    void showStatus();
    void showLanguage(); // the combo follows the language the module was synchronised in
    void run(const std::function<void()>& action);

    HostSession& m_session;
    QComboBox* m_language = nullptr;
    QPushButton* m_modal = nullptr;
    QPushButton* m_modeless = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_reconnect = nullptr; // shown while the server's connection is lost
    ConnectionWatch* m_watch = nullptr;
};

} // namespace talix::host
