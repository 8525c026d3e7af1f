// The HTTP side of the message gateway: form posts of a batch of numbers with
// one part of a text, and the balance query. One connection serves every post
// of a sending cycle. Values travel as GB18030 bytes, form-encoded. The
// account is never written to a debug line.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CSmsGateway {
public:
    // host, or host:port (80 when none); empty: no gateway, nothing is posted.
    explicit CSmsGateway(const QString &host);
    ~CSmsGateway();
    CSmsGateway(const CSmsGateway &) = delete;
    CSmsGateway &operator=(const CSmsGateway &) = delete;

    bool IsOpen() const { return m_curl != nullptr; }

    // The HTTP status as text, "" when the post did not get an answer.
    QString PostMessage(const QString &user, const QString &password, const QString &batch, const QString &part);
    // The first 127 bytes of the answer; false when no answer came.
    bool QueryBalance(const QString &user, const QString &password, QByteArray &answer);

    // The gateway host of this workstation: SMS/Gateway in Config.xml.
    static QString ConfiguredHost();
    // The text in parts of at most maxLength characters; none for an empty text.
    static QStringList SplitText(const QString &text, int maxLength);
    // A part length from the parameter SMS_MAX_ONE: kept when empty, else held within 60..1020.
    static int PartLength(int current, const QString &parameter);
    // The form body of the fields in order.
    static QByteArray FormBody(const QList<QPair<const char *, QString>> &fields);

private:
    // Status code as text and up to limit bytes of the answer.
    QString Post(const char *path, const QByteArray &body, QByteArray *answer, int limit);

    void *m_curl = nullptr;
    QString m_host;
};
