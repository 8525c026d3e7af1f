// Copy-data messages between programs of one machine: a local socket named
// after the receiving window's title carries records framed as a 4-byte
// length in the machine's own byte order followed by the data. An empty
// record is a valid message (a second copy of the host wakes the first).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QLocalSocket;

// Connects, sends one record and waits until it is written. False when no
// such server listens or the write did not finish in time.
bool SendLocalMessage(const QString &serverName, const QByteArray &data, int timeoutMs = 2000);

// Collects the bytes that arrive on one socket and cuts them into records.
class LocalMessageReader {
public:
    // Largest record accepted; a bigger length field drops the connection's data.
    static constexpr quint32 kMaxRecord = 1 << 20;

    void append(const QByteArray &bytes);
    // Complete records in arrival order; false when the stream is corrupt.
    bool takeRecords(QList<QByteArray> &records);

private:
    QByteArray m_buffer;
};

QByteArray FrameLocalMessage(const QByteArray &data);
