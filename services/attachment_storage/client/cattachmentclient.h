// The client side of the attachment service: store files, fetch them back by
// their storage names, delete them. One request per call.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct StoredAttachment {
    QString name;   // "YYYY\MM\DD\<id>[.ext]"
    int size = 0;
    bool stored = false;
};

class CAttachmentClient {
public:
    // endpoint: "http://host:port"
    explicit CAttachmentClient(const QString &endpoint);

    // The files as attachments; firstName gives the extension of them all.
    bool Store(const QList<QByteArray> &files, const QString &firstName, QList<StoredAttachment> *stored);
    // The files in the order asked; it ends at the first that is missing.
    bool Fetch(const QStringList &names, QList<QByteArray> *files);
    bool Delete(const QStringList &names, QList<bool> *results);
    const QString &LastError() const { return m_error; }
    // The last call failed because the service could not be reached or
    // broke off, not because it refused the request.
    bool Unreachable() const { return m_unreachable; }

private:
    bool Failed(struct soap *soap);

    QByteArray m_endpoint;
    QString m_error;
    bool m_unreachable = false;
};
