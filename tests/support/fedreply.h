#pragma once

#include <QByteArray>
#include <QNetworkReply>

namespace pivratest {

// A reply whose body the caller hands over piece by piece: each feed is one readyRead, so every read
// holds exactly the bytes given so far; end() finishes the reply.
class FedReply : public QNetworkReply {
public:
    FedReply();
    void abort() override;
    qint64 bytesAvailable() const override;
    bool canReadLine() const override;
    void feed(const QByteArray& bytes);
    void end();

protected:
    qint64 readData(char* out, qint64 max) override;

private:
    QByteArray m_data;
    int m_pos = 0;
};

} // namespace pivratest
