#include "VistrelPlatform/Network/QtHttpsTransfer.h"
#include "VistrelPlatform/Update/TestServer.h"
#include "VistrelPlatform/Update/UpdateTestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class HttpsTransferTests : public ::testing::Test {
protected:
    static HttpsTransfer::Request request(const TestServer& from) {
        HttpsTransfer::Request what;
        what.address = from.address();
        what.userAgent = "Test/1";
        what.limit = 1000;
        what.silence = 1h;
        what.total = 1h;
        what.testAuthorities = from.authorities();
        return what;
    }
    /// What was fetched, or what the user is told instead.
    std::string fetch(const HttpsTransfer::Request& what) {
        QBuffer body;
        body.open(QIODevice::WriteOnly);
        std::optional<Result<void>> outcome;
        QtHttpsTransfer transfer;
        transfer.onFinished = [&](const Result<void>& result) { outcome = result; };
        transfer.start(what, body);
        EXPECT_FALSE(outcome);
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        return (*outcome ? QString::fromLatin1(body.data()) : outcome->error().description).toStdString();
    }
    std::string fetch() { return fetch(request(server)); }

    TestServer server;
};

} // namespace

TEST_F(HttpsTransferTests, onlyAWholeAnswerOfTheSameServerIsAccepted) {
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const std::tuple<const char*, TestServer::Answer, const char*> rows[] = {
        {"whole", TestServer::whole("hello"), "hello"},
        {"withoutLength", TestServer::raw(ok + "Connection: close\r\n\r\nhello"), "hello"},
        {"inChunks",
         TestServer::raw(ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nhe\r\n3\r\nllo\r\n0\r\n\r\n"), "hello"},
        {"missing", TestServer::whole("hello", "404 Not Found"), "Not Found"},
        {"longErrorPage", TestServer::whole(QByteArray(100000, 'x'), "503 Busy"), "status 503"},
        {"noContent", TestServer::whole("", "204 No Content"), "status 204"},
        {"cutShort", TestServer::raw(ok + "Content-Length: 50\r\n\r\nhello"), "closed"},
        {"cutShortInHeaders", TestServer::raw("HTTP/1.1 200"), "closed"},
        {"noHttpAtAll", TestServer::raw(QByteArray(5000, 'x')), "closed"},
        {"announcedTooLong", TestServer::whole(QByteArray(1001, 'x')), "more than it should"},
        {"endless", TestServer::endless(QByteArray(100, 'x')), "more than it should"},
        {"redirectsHere", TestServer::redirect("/again"), "hello"},
        {"redirectsElsewhere", TestServer::redirect("https://127.0.0.2/again"), "elsewhere, to 127.0.0.2"},
        {"redirectsToAnotherPort", TestServer::redirect("https://127.0.0.1:9/again"), "elsewhere"},
        {"redirectsToPlainText", TestServer::redirect("http://127.0.0.1/again"), "elsewhere"},
        {"redirectsForEver", TestServer::redirect("/feed"), "in circles"},
    };
    server.serve(u"/again"_s, TestServer::redirect(server.address(u"/moved"_s).toEncoded()));
    server.serve(u"/moved"_s, QByteArrayLiteral("hello"));
    for (const auto& [name, answer, expected] : rows) {
        server.serve(u"/feed"_s, answer);
        const std::string outcome = fetch();
        EXPECT_NE(outcome.find(expected), std::string::npos) << name << ": " << outcome;
    }
}

TEST_F(HttpsTransferTests, silenceAndEndlessTricklesEnd) {
    server.serve(u"/feed"_s, TestServer::silence());
    HttpsTransfer::Request what = request(server);
    what.silence = 200ms;
    EXPECT_EQ(fetch(what), "The server does not answer.");
    server.serve(u"/feed"_s, TestServer::endless("x"));
    what.silence = 1h;
    what.total = 200ms;
    what.limit = 1LL << 40;
    EXPECT_EQ(fetch(what), "The server takes too long to answer.");
}

TEST_F(HttpsTransferTests, asksForNothingButTheFileInItsLength) {
    server.serve(u"/feed"_s, TestServer::whole("hello", "200 OK", "Set-Cookie: id=1\r\n"));
    for (const qint64 length : {4, 5, 6}) {
        HttpsTransfer::Request what = request(server);
        what.exactLength = length;
        EXPECT_EQ(fetch(what) == "hello", length == 5) << length;
    }
    const TLSTestServer::Request& last = server.requests().back();
    EXPECT_EQ(last.method + ' ' + last.path, "GET /feed");
    EXPECT_EQ(last.headers["user-agent"], "Test/1");
    EXPECT_EQ(last.headers["accept-encoding"], "identity");
    EXPECT_EQ(last.headers["accept-language"], "*");
    EXPECT_FALSE(last.headers.contains("cookie"));
}

TEST_F(HttpsTransferTests, onlySecureAddressesAreContacted) {
    for (const char* address : {"http://localhost/feed", "file:///etc/passwd",
                                "https://user:secret@localhost/", "https:///feed", "not an address", ""}) {
        HttpsTransfer::Request what;
        what.address = QUrl(QString::fromLatin1(address));
        what.limit = 1000;
        EXPECT_EQ(fetch(what), "The address is not a secure one.") << address;
    }
}
