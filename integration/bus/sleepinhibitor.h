#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QDBusConnection;
class QDBusPendingCall;

// Keeps the computer from suspending while held. Asks logind first (a "sleep:idle"
// block lock on the system bus, kept as long as its descriptor is open), then the
// desktop portal, then the session's screensaver; where none answers, a log line
// says so and nothing else changes. Every call is asynchronous with a short
// timeout, so a bus that hangs never holds up the caller.
class SleepInhibitor : public QObject
{
    Q_OBJECT

public:
    enum class Source {
        None,
        Logind,
        Portal,
        ScreenSaver
    };

    static constexpr int ReplyTimeoutMs = 2000;
    static const QString NothingAnsweredLog;

    explicit SleepInhibitor(const QString &programName, QObject *parent = nullptr);
    ~SleepInhibitor() override;

    // Replaces the system and session buses (tests run a bus of their own).
    void setBuses(const QDBusConnection &systemBus, const QDBusConnection &sessionBus);

    // Asks for a lock, with why for the user to read in the system's list of
    // locks. Nothing when one is held or asked for already.
    void hold(const QString &why);
    // Gives the lock back at once, or as soon as a pending answer brings it.
    void release();

    bool wanted() const { return m_wanted; }
    Source source() const { return m_source; }

signals:
    // A lock was had (source) or given back (None), or none could be had (None).
    void sourceChanged(SleepInhibitor::Source source);

private:
    void askLogind();
    void askPortal();
    void askScreenSaver();
    void nothingAnswered();
    // Runs then(call) when the call of this attempt answers; a late answer of an
    // attempt given up is handed to dropLate instead.
    void whenAnswered(const QDBusPendingCall &call, std::function<void(const QDBusPendingCall &)> then,
                      std::function<void(const QDBusPendingCall &)> dropLate);
    void giveBack();
    void setSource(Source source);

    // The buses and the lock held, apart so that users of this class need no D-Bus headers.
    struct Buses;

    QString m_programName;
    std::unique_ptr<Buses> m_buses;
    QString m_why;
    bool m_wanted = false;
    // Counts hold() calls, so that an answer to an earlier one is told apart.
    quint64 m_attempt = 0;
    Source m_source = Source::None;
    QString m_portalHandle;
    uint m_screenSaverCookie = 0;
};

Q_DECLARE_METATYPE(SleepInhibitor::Source)
