// What the server does with the connection itself: a client too slow to send its
// request, and HTTPS with a certificate of its own.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>

#include "scores/ServerFixture.h"

namespace scores::test {
namespace {

// Puts a ScoresServer before a raw socket and HTTP clients and checks what comes back over the
// connection: a status for an unfinished request, replies over TLS, a failed bind when the
// certificate is absent, and web pages beside the API. Each test fills in config first and creates
// the server afterwards, through startServer or by hand from the fixture's database, verifier and
// log stream. Certificates and pages live in the fixture's temporary folder.
class Connections : public ServerTest {};

TEST_P(Connections, AClientThatStallsMidRequestIsCutOffWithAStatusAndALogLine) {
  config.readTimeout = std::chrono::seconds(1);
  config.keepAlive = std::chrono::seconds(1);
  startServer();
  Player p = registerPlayer();
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // A tenth of the body it announces, then nothing: the server gives up on its own.
  const std::string request = "POST /v1/scores HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + p.key +
                              "\r\nContent-Length: 1000\r\n\r\n{\"data\": \"";
  // Ten body bytes go out against the 1000 announced, so the server is left waiting for 990 that
  // never come.
  ASSERT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  std::string answer;
  char buffer[512];
  // Reads until the server closes its end, so the test also depends on the connection being
  // dropped after the answer.
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << answer;
  EXPECT_EQ(board(p, "classic"), json::array());
  stopServer();
  const std::string log = logBuffer.text();
  EXPECT_NE(log.find("POST /v1/scores 400"), std::string::npos) << log;
  // The request carried the player's key in its Authorization header, and the log must not repeat
  // it.
  EXPECT_EQ(log.find(p.key), std::string::npos);
}

TEST_P(Connections, SpeaksHttpsWithItsCertificate) {
  const std::string cert = dir.path() + "/cert.pem", key = dir.path() + "/key.pem";
  // A self-signed certificate; -nodes leaves the key without a passphrase, so the server can load
  // it unattended.
  ASSERT_EQ(runProcess({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-days",
                        "1", "-keyout", key, "-out", cert},
                       dir.path() + "/openssl.log"),
            0);
  config.tlsCert = cert;
  config.tlsKey = key;
  db = std::make_unique<Database>(opener());
  server = std::make_unique<ScoresServer>(config, *db, verifier, logStream);
  port = server->bind();
  ASSERT_GT(port, 0) << server->startError();
  thread = std::thread([this] { server->run(); });
  httplib::SSLClient tls("127.0.0.1", port);
  tls.set_ca_cert_path(cert.c_str());
  tls.enable_server_certificate_verification(false);  // the certificate names localhost, not the address
  auto r = tls.Get("/v1/health");
  ASSERT_TRUE(r) << httplib::to_string(r.error());
  EXPECT_EQ(r->status, 200);
  // Plain HTTP gets no answer from it.
  httplib::Client plain("127.0.0.1", port);
  EXPECT_FALSE(plain.Get("/v1/health"));
}

TEST_P(Connections, AMissingCertificateKeepsTheServerFromStarting) {
  config.tlsCert = dir.path() + "/none.pem";
  config.tlsKey = dir.path() + "/none.key";
  db = std::make_unique<Database>(opener());
  ScoresServer tls(config, *db, verifier, logStream);
  // The failure shows at bind, before any thread runs the server, so there is nothing to stop
  // afterwards.
  EXPECT_EQ(tls.bind(), -1);
  EXPECT_NE(tls.startError().find("TLS"), std::string::npos);
}

TEST_P(Connections, ServesTheBrowserBuildBesideTheApi) {
  const std::string web = dir.path() + "/web";
  std::filesystem::create_directories(web);
  const std::string mark = R"(<meta name="tintara-scores" content="">)";
  // The mark stands twice, so that a replacement of every occurrence would fail the comparison
  // below.
  std::ofstream(web + "/index.html") << "<title>Tintara</title>" << mark << "<p>" << mark;
  std::ofstream(web + "/other.html") << mark;
  std::ofstream(dir.path() + "/secret.txt") << "not for the page";
  config.webDir = web;
  startServer();
  // The page is told that its own origin keeps the scores (the first mark only), and no other file is touched.
  const std::string told = R"(<title>Tintara</title><meta name="tintara-scores" content="same-origin"><p>)" + mark;
  for (const char* path : {"/", "/index.html"}) {
    auto page = client->Get(path);
    ASSERT_TRUE(page) << path;
    EXPECT_EQ(page->status, 200) << path;
    EXPECT_EQ(page->body, told) << path;
    // Filling in the mark adds the 11 characters of "same-origin", so a length taken from the file
    // on disk would cut the page short.
    EXPECT_EQ(page->get_header_value("Content-Length"), std::to_string(told.size())) << path;
  }
  EXPECT_EQ(client->Get("/other.html")->body, mark);
  EXPECT_NE(client->Get("/../secret.txt")->body, "not for the page");
  // The same climb out of the web folder with its dots percent-encoded, which a check made before
  // decoding would miss.
  EXPECT_NE(client->Get("/%2e%2e/secret.txt")->body, "not for the page");
  Player p = registerPlayer();
  EXPECT_EQ(client->Get("/v1/leaderboards/frozen", p.auth())->status, 200) << "one origin for both";
}

INSTANTIATE_TEST_SUITE_P(Backends, Connections, testing::Values(Backend::Sqlite), backendName);

}  // namespace
}  // namespace scores::test
