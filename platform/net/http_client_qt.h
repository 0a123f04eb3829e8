#pragma once
// HTTP through QNetworkAccessManager: one attempt per exchange, answers posted to the scheduler.

#include <QNetworkAccessManager>
#include <memory>

#include "platform/net/http_client.h"

namespace qv {

class QtHttpClient : public HttpClient {
public:
    QtHttpClient();
    ~QtHttpClient() override;
    void send(const HttpRequest& request, std::weak_ptr<const void> guard, Done done) override;
    void loadImage(const QString& url, std::weak_ptr<const void> guard,
                   std::function<void(bool ok, const QImage& image)> done) override;
    int pending() const override { return pending_; }
    QNetworkAccessManager& manager() { return *nam_; }

private:
    std::unique_ptr<QNetworkAccessManager> nam_;
    int pending_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qv
