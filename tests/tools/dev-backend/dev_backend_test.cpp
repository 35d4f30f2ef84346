// The reference backend fails a test on any request the test did not arrange: it answers it with
// an error, records it, and reports it to onUnexpected. Proper failure replies (bad credentials,
// no token) are expected requests and are not reported.
#include "dev_backend.hpp"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

#include "qt_test_app.hpp"

using namespace tovra;

namespace {

struct Case {
    const char* name;
    const char* method;
    const char* path;
    const char* contentType;  // none when null
    const char* body;         // sent only when not null
    bool authorization;       // sends "authorization: Bearer x"
    int status;
    bool unexpected;
};

const Case kCases[] = {
    {"unknown path under the API", "GET", "/api/mobile/v1/nothing", "application/json", nullptr, false, 404,
     true},
    {"path outside the API", "GET", "/elsewhere", "application/json", nullptr, false, 404, true},
    {"wrong method", "GET", "/api/mobile/v1/auth/login", "application/json", nullptr, false, 405, true},
    {"no JSON content type", "POST", "/api/mobile/v1/auth/login", "text/plain", "{}", false, 400, true},
    {"body not an object", "POST", "/api/mobile/v1/auth/login", "application/json", "[1]", false, 400, true},
    {"token sent to sign-in", "POST", "/api/mobile/v1/auth/login", "application/json", "{}", true, 400, true},
    {"subscription by POST", "POST", "/sub/u-1", "text/plain", "x", false, 405, true},
    {"redirect without a hop count", "GET", "/redirect/zero", nullptr, nullptr, false, 404, true},
    {"forbidden endpoint", "GET", "/api/mobile/v1/vpn/subscription", "application/json", nullptr, true, 409,
     true},
    // Failures the backend is meant to give; nothing unexpected about them.
    {"wrong password", "POST", "/api/mobile/v1/auth/login", "application/json",
     R"({"email":"ada@example.com","password":"wrong"})", false, 401, false},
    {"no valid token", "GET", "/api/mobile/v1/me", "application/json", nullptr, true, 401, false},
    {"subscription", "GET", "/sub/u-1", nullptr, nullptr, false, 200, false},
};

class DevBackendTest : public ::testing::Test {
protected:
    devbackend::DevBackend backend;
    QNetworkAccessManager http;
    QStringList reported;

    void SetUp() override {
        test::qtApp();
        backend.onUnexpected = [this](const QString& why) { reported << why; };
        ASSERT_NE(backend.listen(), 0);
        backend.addAccount(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
        backend.forbid(QStringLiteral("vpn/subscription"));
    }

    // The reply's status, once it has finished; 0 when none arrived.
    int send(const Case& c) {
        QNetworkRequest request(QUrl(backend.baseUrl() + QString::fromLatin1(c.path)));
        if (c.contentType) request.setRawHeader("content-type", c.contentType);
        if (c.authorization) request.setRawHeader("authorization", "Bearer x");
        std::unique_ptr<QNetworkReply> reply(
            c.body ? http.sendCustomRequest(request, c.method, QByteArray(c.body))
                   : http.sendCustomRequest(request, c.method));
        if (!test::spinUntil([&] { return reply->isFinished(); })) return 0;
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
};

TEST_F(DevBackendTest, RefusesAndReportsWhatNoTestArranged) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const qsizetype recordedBefore = backend.requests.size();
        const qsizetype reportedBefore = reported.size();
        EXPECT_EQ(send(c), c.status);
        EXPECT_EQ(backend.requests.size(), recordedBefore + 1);  // every request is recorded
        EXPECT_EQ(reported.size(), reportedBefore + (c.unexpected ? 1 : 0));
        EXPECT_EQ(backend.unexpected, reported);
    }
}

}  // namespace
