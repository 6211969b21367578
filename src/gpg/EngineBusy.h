#pragma once

#include <QObject>
#include <QString>

class QTimer;

namespace Crypto {

// The busy indication of the engine calls: busyChanged() after a call has waited
// delayMs for its reply, and again when it ends. The window shows it (MainWindow); this
// folder only tells. Calls nest (a timer's listing during a decryption): the outermost one
// names what runs, and the indication ends with it. A passphrase question pauses it: the
// question is the user's turn, and the window must look normal; the delay starts anew after
// the answer.
class EngineBusy : public QObject
{
    Q_OBJECT

public:
    // How long a call may wait for its reply before it is told as running: a quick call shows
    // nothing, so the window does not flicker.
    static constexpr int delayMs = 300;

    explicit EngineBusy(QObject *parent = nullptr);

    // A call starts; BUSY is its operation's busy text (translated in the context
    // "EngineOperations").
    void start(const char *busy);
    void end();
    void pause();
    void resume();

    bool shown() const { return mShown; }
    // Whether a call of the engine is waiting for its reply.
    bool callsRunning() const { return mDepth > 0; }

signals:
    // See GpgContext::busyChanged.
    void busyChanged(bool busy, const QString &what);

private:
    void setShown(bool shown);

    QTimer *mTimer;
    int mDepth = 0;
    int mQuestionsOpen = 0;
    QString mText;
    bool mShown = false;
};

}  // namespace Crypto
