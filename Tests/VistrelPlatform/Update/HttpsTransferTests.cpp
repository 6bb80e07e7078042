#include "VistrelPlatform/Update/HttpsTransfer.h"
#include "VistrelPlatform/Update/TestServer.h"
#include "VistrelPlatform/Update/UpdateTestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class HttpsTransferTests : public ::testing::Test {
protected:
    HttpsTransferTests() { body.open(QIODevice::WriteOnly); }

    HttpsTransfer::Request request(const TestServer& server) const {
        HttpsTransfer::Request what;
        what.address = server.address();
        what.accept = "text/plain";
        what.userAgent = "Test/1";
        what.limit = 1000;
        what.silence = 1h;
        what.total = 1h;
        what.testAuthorities = server.authorities();
        return what;
    }
    Result<void> fetch(const HttpsTransfer::Request& what) {
        std::optional<Result<void>> outcome;
        HttpsTransfer transfer;
        transfer.onFinished = [&](const Result<void>& result) { outcome = result; };
        transfer.start(what, body);
        EXPECT_FALSE(outcome);
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(tl::unexpected(Error{{}, 0, QStringLiteral("no outcome")}));
    }

    QBuffer body;
};

struct AnswerCase {
    const char* name;
    TestServer::Answer answer;
    /// Empty when the transfer succeeds with "hello".
    const char* failure;
};

class HttpsAnswerTests : public HttpsTransferTests, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(HttpsAnswerTests, isAcceptedOnlyWhole) {
    TestServer server;
    server.serve(QStringLiteral("/feed"), GetParam().answer);
    const Result<void> outcome = fetch(request(server));
    if (*GetParam().failure == '\0') {
        ASSERT_TRUE(outcome) << outcome.error().description.toStdString();
        EXPECT_EQ(body.data(), "hello");
    } else {
        ASSERT_FALSE(outcome);
        EXPECT_TRUE(outcome.error().description.contains(QLatin1String(GetParam().failure)))
            << outcome.error().description.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HttpsAnswerTests,
    ::testing::Values(
        AnswerCase{"whole", TestServer::whole("hello"), ""},
        AnswerCase{"withoutLength",
                   [](QSslSocket& socket) {
                       socket.write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nhello");
                       socket.disconnectFromHost();
                   },
                   ""},
        AnswerCase{"inChunks",
                   [](QSslSocket& socket) {
                       socket.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                    "2\r\nhe\r\n3\r\nllo\r\n0\r\n\r\n");
                   },
                   ""},
        AnswerCase{"missing", TestServer::whole("hello", "404 Not Found"), "Not Found"},
        AnswerCase{"serverError", TestServer::whole("hello", "500 Broken"), "Broken"},
        AnswerCase{"longErrorPage", TestServer::whole(QByteArray(100000, 'x'), "503 Busy"), "status 503"},
        AnswerCase{"noContent", TestServer::whole("", "204 No Content"), "status 204"},
        AnswerCase{"cutShort", TestServer::cutShort("hello", 50), "closed"},
        AnswerCase{"cutShortInHeaders",
                   [](QSslSocket& socket) {
                       socket.write("HTTP/1.1 200");
                       socket.disconnectFromHost();
                   },
                   "closed"},
        AnswerCase{"noHttpAtAll",
                   [](QSslSocket& socket) {
                       socket.write(QByteArray(5000, 'x'));
                       socket.disconnectFromHost();
                   },
                   "closed"},
        AnswerCase{"announcedTooLong", TestServer::whole(QByteArray(1001, 'x')), "more than it should"},
        AnswerCase{"endless", TestServer::endless(QByteArray(100, 'x')), "more than it should"},
        AnswerCase{"redirectsElsewhere",
                   TestServer::redirect(QUrl(QStringLiteral("https://127.0.0.1:9/feed"))),
                   "elsewhere, to 127.0.0.1"},
        AnswerCase{"redirectsToAnotherPort",
                   TestServer::redirect(QUrl(QStringLiteral("https://localhost:9/feed"))), "elsewhere"},
        AnswerCase{"redirectsToPlainText",
                   TestServer::redirect(QUrl(QStringLiteral("http://localhost/feed"))), "elsewhere"},
        AnswerCase{"redirectsForEver", TestServer::redirect(QUrl(QStringLiteral("/feed"))), "in circles"}),
    [](const auto& entry) { return std::string(entry.param.name); });

TEST_F(HttpsTransferTests, followsTheSameServer) {
    TestServer server;
    server.serve(QStringLiteral("/feed"), TestServer::redirect(server.address(QStringLiteral("/moved"))));
    server.serve(QStringLiteral("/moved"), TestServer::redirect(QUrl(QStringLiteral("/again"))));
    server.serve(QStringLiteral("/again"), QByteArrayLiteral("hello"));
    EXPECT_TRUE(fetch(request(server)));
    EXPECT_EQ(body.data(), "hello");
}

struct PeerCase {
    const char* name;
    TestAuthority::Subject identity;
    bool trusted;
    const char* failure;
};

class HttpsPeerTests : public HttpsTransferTests, public ::testing::WithParamInterface<PeerCase> {};

TEST_P(HttpsPeerTests, mustProveWhoItIs) {
    TestServer server(GetParam().identity);
    server.serve(QStringLiteral("/feed"), QByteArrayLiteral("hello"));
    HttpsTransfer::Request what = request(server);
    if (!GetParam().trusted)
        what.testAuthorities.clear();
    const Result<void> outcome = fetch(what);
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().description.contains(QLatin1String(GetParam().failure)))
        << outcome.error().description.toStdString();
    EXPECT_TRUE(server.requests.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Peers, HttpsPeerTests,
    ::testing::Values(PeerCase{"unknownAuthority", {}, false, "cannot be trusted"},
                      PeerCase{"anotherHost", {"DNS:example.org"}, true, "host name"},
                      PeerCase{"expired", {"IP:127.0.0.1", -7200, -60}, true, "expired"},
                      PeerCase{"notYetValid", {"IP:127.0.0.1", 3600, 7200}, true, "not yet valid"}),
    [](const auto& entry) { return std::string(entry.param.name); });

TEST_F(HttpsTransferTests, silenceAndEndlessTricklesEnd) {
    TestServer server;
    server.serve(QStringLiteral("/feed"), TestServer::silence());
    HttpsTransfer::Request what = request(server);
    what.silence = 200ms;
    Result<void> outcome = fetch(what);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().description, QStringLiteral("The server does not answer."));

    server.serve(QStringLiteral("/feed"), TestServer::endless("x"));
    what.silence = 1h;
    what.total = 200ms;
    what.limit = 1LL << 40;
    outcome = fetch(what);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().description, QStringLiteral("The server takes too long to answer."));
}

TEST_F(HttpsTransferTests, exactLengthIsExact) {
    TestServer server;
    server.serve(QStringLiteral("/feed"), QByteArrayLiteral("hello"));
    for (const qint64 length : {4, 5, 6}) {
        HttpsTransfer::Request what = request(server);
        what.exactLength = length;
        EXPECT_EQ(fetch(what).has_value(), length == 5) << length;
    }
}

TEST_F(HttpsTransferTests, asksForNothingButTheFile) {
    TestServer server;
    server.serve(QStringLiteral("/feed"), TestServer::whole("hello", "200 OK", "Set-Cookie: id=1\r\n"));
    ASSERT_TRUE(fetch(request(server)));
    ASSERT_TRUE(fetch(request(server)));
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_TRUE(server.requests.last().startsWith("GET /feed HTTP/1.1\r\n"));
    EXPECT_TRUE(server.requests.last().contains("User-Agent: Test/1\r\n"));
    EXPECT_TRUE(server.requests.last().contains("Accept-Encoding: identity\r\n"));
    EXPECT_TRUE(server.requests.last().contains("Accept-Language: *\r\n"));
    EXPECT_FALSE(server.requests.last().contains("Cookie"));
}

TEST_F(HttpsTransferTests, onlySecureAddressesAreContacted) {
    for (const char* address :
         {"http://localhost/feed", "ftp://localhost/feed", "file:///etc/passwd",
          "https://user:secret@localhost/feed", "https:///feed", "not an address", ""}) {
        HttpsTransfer::Request what;
        what.address = QUrl(QString::fromLatin1(address));
        what.limit = 1000;
        const Result<void> outcome = fetch(what);
        ASSERT_FALSE(outcome) << address;
        EXPECT_EQ(outcome.error().description, QStringLiteral("The address is not a secure one.")) << address;
    }
}

} // namespace
