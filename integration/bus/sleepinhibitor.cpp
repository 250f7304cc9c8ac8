/*
 * Obtains a sleep lock by walking a chain of D-Bus services, where each step continues in the
 * answer to its call. hold() starts at askLogind(); a failure leads on to askPortal(), then
 * askScreenSaver(), and at last nothingAnswered(). whenAnswered() compares m_attempt and m_wanted
 * to decide whether an answer still counts, and one that comes too late is given back instead of
 * stored. What was obtained lives in the descriptor, the portal handle or the cookie, and
 * giveBack() ends it.
 */
#include "integration/bus/sleepinhibitor.h"

#include "integration/bus/logind.h"
#include "shell/log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>

namespace {
const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString PortalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString PortalRequest = QStringLiteral("org.freedesktop.portal.Request");
// Suspend (4) and idle (8).
constexpr uint PortalSuspendAndIdle = 4 | 8;

const QString ScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// The portal's lock is a request object living at the path handle, and closing that object ends
// the lock. An empty handle means that no request is held. The answer to Close is not looked at.
void closePortalRequest(const QDBusConnection &bus, const QString &handle)
{
    if (handle.isEmpty())
        return;
    bus.asyncCall(QDBusMessage::createMethodCall(PortalService, handle, PortalRequest, QStringLiteral("Close")),
                  SleepInhibitor::ReplyTimeoutMs);
}

void unInhibitScreenSaver(const QDBusConnection &bus, uint cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath, ScreenSaverService,
                                                       QStringLiteral("UnInhibit"));
    call << cookie;
    bus.asyncCall(call, SleepInhibitor::ReplyTimeoutMs);
}
} // namespace

// The logind descriptor is invalid while no logind lock is held; assigning an empty one drops this
// object's copy.
struct SleepInhibitor::Buses
{
    QDBusConnection system = QDBusConnection::systemBus();
    QDBusConnection session = QDBusConnection::sessionBus();
    QDBusUnixFileDescriptor logindLock;
};

const QString SleepInhibitor::NothingAnsweredLog = QStringLiteral(
    "Inf - No sleep inhibitor could be had (logind, desktop portal, screensaver); the computer may suspend while converting");

SleepInhibitor::SleepInhibitor(const QString &programName, QObject *parent)
    : QObject(parent)
    , m_programName(programName)
    , m_buses(std::make_unique<Buses>())
{
    // Lets sourceChanged() carry its argument through queued connections too.
    qRegisterMetaType<SleepInhibitor::Source>();
}

SleepInhibitor::~SleepInhibitor()
{
    // Gives back the same things as giveBack() but emits nothing, so no receiver is called while
    // the object is being destroyed.
    m_buses->logindLock = QDBusUnixFileDescriptor();
    closePortalRequest(m_buses->session, m_portalHandle);
    if (m_source == Source::ScreenSaver)
        unInhibitScreenSaver(m_buses->session, m_screenSaverCookie);
}

void SleepInhibitor::setBuses(const QDBusConnection &systemBus, const QDBusConnection &sessionBus)
{
    m_buses->system = systemBus;
    m_buses->session = sessionBus;
}

void SleepInhibitor::hold(const QString &why)
{
    // m_wanted stays true even after every service has refused, so another hold() asks again only
    // after a release().
    if (m_wanted)
        return;
    m_wanted = true;
    m_why = why;
    ++m_attempt;
    askLogind();
}

void SleepInhibitor::release()
{
    if (!m_wanted)
        return;
    m_wanted = false;
    // An answer still on its way now belongs to an old attempt, and a hold() that follows at once
    // cannot mistake it for its own.
    ++m_attempt;
    giveBack();
}

void SleepInhibitor::whenAnswered(const QDBusPendingCall &call, std::function<void(const QDBusPendingCall &)> then,
                                  std::function<void(const QDBusPendingCall &)> dropLate)
{
    // The watcher is a child of this object, so neither callback runs once the inhibitor is gone.
    auto *watcher = new QDBusPendingCallWatcher(call, this);
    // The fallbacks asked from within then() keep the same number, since only hold() and release()
    // raise it. With hold, release and hold again the number goes 1, 2, 3: an answer to the first
    // call finds 3 instead of 1 and goes to dropLate.
    const quint64 attempt = m_attempt;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, attempt, then = std::move(then), dropLate = std::move(dropLate)](QDBusPendingCallWatcher *answered) {
                answered->deleteLater();
                if (attempt == m_attempt && m_wanted)
                    then(*answered);
                else if (dropLate)
                    dropLate(*answered);
            });
}

void SleepInhibitor::askLogind()
{
    if (!m_buses->system.isConnected()) {
        askPortal();
        return;
    }
    QDBusMessage call = Logind::managerCall(Logind::Inhibit);
    call << QStringLiteral("sleep:idle") << m_programName << m_why << QStringLiteral("block");
    // A lock that arrives after it stopped being wanted is closed with its reply.
    whenAnswered(m_buses->system.asyncCall(call, ReplyTimeoutMs), [this](const QDBusPendingCall &answered) {
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = answered;
        // An answer without an error can still carry no usable descriptor; either way the portal
        // is asked next.
        if (reply.isError() || !reply.value().isValid()) {
            WriteLog(QStringLiteral("Inf - logind gave no sleep inhibitor: ") + reply.error().message());
            askPortal();
            return;
        }
        m_buses->logindLock = reply.value();
        setSource(Source::Logind);
    },
                 {});
}

void SleepInhibitor::askPortal()
{
    // The screensaver lives on the same session bus, so without that bus there is nobody left to
    // ask.
    if (!m_buses->session.isConnected()) {
        nothingAnswered();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, PortalInhibit, QStringLiteral("Inhibit"));
    call << QString() << PortalSuspendAndIdle << QVariantMap{{QStringLiteral("reason"), m_why}};
    // The late handler keeps its own copy of the connection, so the request is closed on the bus
    // that granted it, even after setBuses() has put another in place.
    const QDBusConnection bus = m_buses->session;
    whenAnswered(
        m_buses->session.asyncCall(call, ReplyTimeoutMs),
        [this](const QDBusPendingCall &answered) {
            const QDBusPendingReply<QDBusObjectPath> reply = answered;
            if (reply.isError()) {
                askScreenSaver();
                return;
            }
            m_portalHandle = reply.value().path();
            setSource(Source::Portal);
        },
        [bus](const QDBusPendingCall &answered) {
            const QDBusPendingReply<QDBusObjectPath> reply = answered;
            if (!reply.isError())
                closePortalRequest(bus, reply.value().path());
        });
}

void SleepInhibitor::askScreenSaver()
{
    // No connection check is needed here, as this step is reached only from the portal's answer on
    // the same bus.
    QDBusMessage call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath, ScreenSaverService,
                                                       QStringLiteral("Inhibit"));
    call << m_programName << m_why;
    const QDBusConnection bus = m_buses->session;
    whenAnswered(
        m_buses->session.asyncCall(call, ReplyTimeoutMs),
        [this](const QDBusPendingCall &answered) {
            const QDBusPendingReply<uint> reply = answered;
            if (reply.isError()) {
                nothingAnswered();
                return;
            }
            // The cookie is the only key to this lock: UnInhibit must send back the same number.
            // It means something only while m_source is ScreenSaver.
            m_screenSaverCookie = reply.value();
            setSource(Source::ScreenSaver);
        },
        [bus](const QDBusPendingCall &answered) {
            const QDBusPendingReply<uint> reply = answered;
            if (!reply.isError())
                unInhibitScreenSaver(bus, reply.value());
        });
}

void SleepInhibitor::nothingAnswered()
{
    WriteLog(NothingAnsweredLog);
    setSource(Source::None);
}

void SleepInhibitor::giveBack()
{
    // Closing the last copy of the descriptor is what ends a logind lock.
    m_buses->logindLock = QDBusUnixFileDescriptor();
    // The handle is emptied as it is taken, so the destructor does not close the same request a
    // second time.
    closePortalRequest(m_buses->session, std::exchange(m_portalHandle, QString()));
    if (m_source == Source::ScreenSaver)
        unInhibitScreenSaver(m_buses->session, m_screenSaverCookie);
    m_screenSaverCookie = 0;
    setSource(Source::None);
}

void SleepInhibitor::setSource(Source source)
{
    const bool changed = source != m_source;
    m_source = source;
    // None is announced even when it was None before: after a chain of refusals the source never
    // changed, and listeners would otherwise not learn that the request came to nothing.
    if (changed || source == Source::None)
        emit sourceChanged(source);
}
