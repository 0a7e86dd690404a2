// The browser host's decisions that need no browser: origins, servers and zoom
// steps, the certificate page and the pinned certificates, the sign-in memory.
#include "browser/CertificatePage.h"
#include "browser/CertificatePins.h"
#include "browser/HostRules.h"
#include "browser/PageScript.h"
#include "browser/SignInMemory.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(HostRules, SameOriginNeedsSchemeHostAndPort)
{
    const struct { const char* a; const char* b; bool same; } cases[] = {
        {"http://oa.example.com/Admin/Login.aspx", "http://OA.example.com/other?x=1", true},
        {"http://oa.example.com/", "http://oa.example.com:80/", true},
        {"https://oa.example.com/", "https://oa.example.com:443/x", true},
        {"http://oa.example.com/", "https://oa.example.com/", false},
        {"http://oa.example.com:8080/", "http://oa.example.com/", false},
        {"http://127.0.0.1:8080/", "http://localhost:8080/", false},
        {"http://evil.example.com/", "http://oa.example.com/", false},
        {"http://oa.example.com.evil.net/", "http://oa.example.com/", false},
        {"about:blank", "about:blank", false},
        {"", "", false},
        {"data:text/html,x", "http://oa.example.com/", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HostRules::sameOrigin(QUrl(c.a), QUrl(c.b)), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(HostRules::sameOrigin(QUrl(c.b), QUrl(c.a)), c.same) << c.b << " / " << c.a;
    }
}

TEST(HostRules, ServerKeyIsLowerCaseHostAndPort)
{
    const struct { const char* url; const char* key; } cases[] = {
        {"http://OA.Example.com/Admin/Main.aspx?x=1", "oa.example.com:80"},
        {"https://oa.example.com/", "oa.example.com:443"},
        {"https://127.0.0.1:8443/x", "127.0.0.1:8443"},
        {"http://[::1]:8080/", "::1:8080"},
        {"about:blank", ""},
        {"file:///tmp/x.html", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostRules::serverKey(QUrl(c.url)), c.key) << c.url;
}

TEST(HostRules, ZoomWalksTheStepsAndStopsAtTheEnds)
{
    const struct { int from; int in; int out; } cases[] = {
        {100, 110, 90}, {110, 125, 100}, {25, 33, 25}, {300, 300, 250},
        // Off the steps (an edited file): the nearest step in that direction.
        {105, 110, 100}, {10, 25, 25}, {999, 300, 300},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HostRules::zoomIn(c.from), c.in) << c.from;
        EXPECT_EQ(HostRules::zoomOut(c.from), c.out) << c.from;
    }
}

TEST(HostRules, ParseZoomTakesOnlyNumbersInRange)
{
    const struct { const char* text; int percent; } cases[] = {
        {"125", 125}, {" 90 ", 90}, {"25", 25}, {"300", 300},
        {"24", 0}, {"301", 0}, {"-100", 0}, {"1.5", 0}, {"abc", 0}, {"", 0}, {"125abc", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostRules::parseZoom(c.text), c.percent) << c.text;
}

TEST(CertificatePage, SaysWhichServerWhatIsWrongAndTheFingerprint)
{
    CertificatePage::Facts facts;
    facts.server = "oa.example.com:443";
    facts.problems = {CertificatePage::Problem::SelfSigned};
    facts.fingerprint = CertificatePage::fingerprint(QByteArray::fromHex("00ab10ff"));
    EXPECT_EQ(facts.fingerprint, "00:AB:10:FF");
    const QString page = CertificatePage::html(facts);
    EXPECT_TRUE(page.contains("<title>证书问题</title>"));
    EXPECT_TRUE(page.contains("oa.example.com:443"));
    EXPECT_TRUE(page.contains("自签名"));
    EXPECT_TRUE(page.contains("00:AB:10:FF"));
    EXPECT_TRUE(page.contains("信任此服务器的证书"));
    EXPECT_FALSE(page.contains("另一张证书"));

    facts.changed = true;
    facts.trustable = false;
    const QString changed = CertificatePage::html(facts);
    EXPECT_TRUE(changed.contains("另一张证书"));
    EXPECT_FALSE(changed.contains("信任此服务器的证书"));
}

TEST(CertificatePage, ListsEveryProblem)
{
    using P = CertificatePage::Problem;
    CertificatePage::Facts facts;
    facts.problems = {P::SelfSigned, P::Expired, P::WrongName};
    const QString page = CertificatePage::html(facts);
    for (P p : facts.problems)
        EXPECT_TRUE(page.contains(CertificatePage::problemText(p, {}))) << int(p);
    EXPECT_FALSE(page.contains(CertificatePage::problemText(P::Revoked, {})));
}

TEST(CertificatePage, NamesMatchTheHostByNameWildcardOrAddress)
{
    const struct { const char* host; QStringList dns; QStringList ips; bool match; } cases[] = {
        {"oa.example.com", {"oa.example.com"}, {}, true},
        {"OA.Example.com", {"oa.example.COM"}, {}, true},
        {"oa.example.com", {"*.example.com"}, {}, true},
        {"example.com", {"*.example.com"}, {}, false},
        {"a.oa.example.com", {"*.example.com"}, {}, false},
        {"oa.example.com.evil.net", {"oa.example.com"}, {}, false},
        {"oa.example.com", {"other.example"}, {"127.0.0.1"}, false},
        {"127.0.0.1", {}, {"127.0.0.1"}, true},
        {"127.0.0.1", {"127.0.0.1"}, {}, false}, // an address is matched by address entries only
        {"127.0.0.1", {}, {"127.0.0.2"}, false},
        {"::1", {}, {"0:0:0:0:0:0:0:1"}, true},
        {"oa.example.com", {}, {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CertificatePage::namesMatch(c.host, c.dns, c.ips), c.match) << c.host;
}

TEST(CertificatePage, EachProblemHasItsOwnTextAndOutsideTextIsEscaped)
{
    using P = CertificatePage::Problem;
    QStringList texts;
    for (P p : {P::SelfSigned, P::UnknownIssuer, P::Expired, P::WrongName, P::Revoked})
        texts << CertificatePage::problemText(p, {});
    texts.removeDuplicates();
    EXPECT_EQ(texts.size(), 5);
    EXPECT_TRUE(CertificatePage::problemText(P::Expired, {}).contains("过期"));
    EXPECT_TRUE(CertificatePage::problemText(P::WrongName, {}).contains("名称"));

    CertificatePage::Facts facts;
    facts.server = "<b>x</b>:443";
    facts.problems = {P::Other};
    facts.description = "<script>alert(1)</script>";
    const QString page = CertificatePage::html(facts);
    EXPECT_FALSE(page.contains("<script>"));
    EXPECT_FALSE(page.contains("<b>x"));
    EXPECT_TRUE(page.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
}

class CertificatePinsTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath("qarn/trusted-certificates"); }
    QByteArray contents() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(CertificatePinsTest, TrustsTheOneCertificateOfTheOneServer)
{
    const CertificatePins pins(file());
    EXPECT_FALSE(pins.pinned("oa.example.com:443"));
    ASSERT_TRUE(pins.pin("OA.example.com:443", "aa:bb"));
    EXPECT_TRUE(pins.isTrusted("oa.example.com:443", "AA:BB"));
    EXPECT_FALSE(pins.isTrusted("oa.example.com:443", "AA:BC")) << "another certificate of the server";
    EXPECT_FALSE(pins.isTrusted("oa.example.com:8443", "AA:BB")) << "another port";
    EXPECT_FALSE(pins.isTrusted("oa.example.com:443", "")) << "no certificate at all";
    // Trusting a new certificate replaces the old one; other servers stay.
    ASSERT_TRUE(pins.pin("mail.example.com:443", "CC"));
    ASSERT_TRUE(pins.pin("oa.example.com:443", "DD"));
    EXPECT_FALSE(pins.isTrusted("oa.example.com:443", "AA:BB"));
    EXPECT_TRUE(pins.isTrusted("oa.example.com:443", "DD"));
    EXPECT_TRUE(pins.isTrusted("mail.example.com:443", "CC"));
    EXPECT_EQ(contents(), "mail.example.com:443 CC\noa.example.com:443 DD\n");
    EXPECT_EQ(QFile(file()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

TEST_F(CertificatePinsTest, LinesItCannotReadAreKeptAndNeverMatch)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath("qarn")));
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# pins\noa.example.com:443\noa.example.com:443 AA extra\n\n");
    f.close();
    const CertificatePins pins(file());
    EXPECT_FALSE(pins.pinned("oa.example.com:443"));
    EXPECT_FALSE(pins.pinned("#"));
    ASSERT_TRUE(pins.pin("oa.example.com:443", "BB"));
    EXPECT_EQ(contents(), "# pins\noa.example.com:443\noa.example.com:443 AA extra\noa.example.com:443 BB\n");
    EXPECT_TRUE(pins.isTrusted("oa.example.com:443", "BB"));
}

TEST_F(CertificatePinsTest, AFileThatCannotBeWrittenTrustsNothing)
{
    // The folder for the file is a file: nothing can be made there.
    QFile blocker(dir.filePath("qarn"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const CertificatePins pins(file());
    EXPECT_FALSE(pins.pin("oa.example.com:443", "AA"));
    EXPECT_FALSE(pins.isTrusted("oa.example.com:443", "AA"));
}

TEST_F(CertificatePinsTest, AFullDiskKeepsTheOldPinsAndSaysSo)
{
    const CertificatePins pins(file());
    ASSERT_TRUE(pins.pin("mail.example.com:443", "CC"));
    const QByteArray before = contents();
    bool pinned = true;
    withFullDisk([&] { pinned = pins.pin("oa.example.com:443", "AA:BB:CC:DD:EE:FF"); });
    EXPECT_FALSE(pinned);
    EXPECT_EQ(contents(), before);
    EXPECT_FALSE(pins.isTrusted("oa.example.com:443", "AA:BB:CC:DD:EE:FF"));
}

TEST(SignInMemory, ARememberedAccountIsOfferedOnceUntilAPageLoads)
{
    SignInMemory memory;
    const QString key = SignInMemory::key("oa.example.com:80", "OA");
    EXPECT_FALSE(memory.offer(key)) << "nothing remembered";
    memory.remember(key, {"oa", "secret"});
    // The engine sends what the user just typed; asked again at once, it was refused.
    EXPECT_FALSE(memory.offer(key));
    EXPECT_FALSE(memory.offer(key)) << "a refused account is forgotten";

    memory.remember(key, {"oa", "right"});
    memory.accepted();
    const auto offered = memory.offer(key);
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->user, "oa");
    EXPECT_EQ(offered->password, "right");
    EXPECT_FALSE(memory.offer(key)) << "offered and asked again: refused, ask the user";
    EXPECT_FALSE(memory.offer(SignInMemory::key("oa.example.com:80", "other realm")));
}

TEST(SignInMemory, AccountsAreKeptPerServerAndRealm)
{
    SignInMemory memory;
    memory.remember(SignInMemory::key("a:80", "R"), {"u1", "p1"});
    memory.remember(SignInMemory::key("b:80", "R"), {"u2", "p2"});
    memory.accepted();
    EXPECT_FALSE(memory.offer(SignInMemory::key("a:80", "S")));
    EXPECT_EQ(memory.offer(SignInMemory::key("B:80", "R"))->user, "u2");
    EXPECT_EQ(memory.offer(SignInMemory::key("a:80", "R"))->user, "u1");
}

TEST(PageScript, DecodesThePrintReport)
{
    const auto print = PageScript::decode(QJsonDocument::fromJson(R"({"k":"print","n":3})").object());
    ASSERT_TRUE(print);
    EXPECT_EQ(print->kind, PageScript::Report::PrintAsked);
}

}
