// The exchanges' requests, byte for byte: addresses, nocache digits, ids and form encoding.
#include <gtest/gtest.h>

#include "platform/testing/scripted_random.h"
#include "service/protocol.h"
#include "service/random_text.h"

using namespace quorvel;

namespace {

// Has no slash at the end; the expected addresses show that the builders add "/tarvolin/"
// themselves.
const QString kBase = "https://games.example.org";
constexpr qint64 kNow = 1767225600123;  // 13 digits, as for every present date

// The request is built while the table is filled, so a row holds the finished result next to the
// address it must equal.
struct AddressCase {
    const char* what;
    qv::HttpRequest request;
    const char* url;
};

// The time is passed in and not read from a clock, which lets the whole address be compared,
// nocache included. The order of the parameters counts too, as the comparison is on the full text.
TEST(ServiceProtocol, GetAddressesAreExact) {
    const std::vector<AddressCase> cases = {
        {"top list", topListRequest(kBase, kNow), "https://games.example.org/tarvolin/tr.php5?nocache=1767225600123"},
        {"profile of 42", profileRequest(kBase, 42, kNow),
         "https://games.example.org/tarvolin/pp.php5?var1=getprofile&var2=42&nocache=1767225600123"},
        {"history of 42", gameHistoryRequest(kBase, 42, kNow),
         "https://games.example.org/tarvolin/pp.php5?var1=getgames&var2=42&nocache=1767225600123"},
        {"profile of a seven-digit id", profileRequest(kBase, 1234567, kNow),
         "https://games.example.org/tarvolin/pp.php5?var1=getprofile&var2=1234567&nocache=1767225600123"},
        {"history of a seven-digit id", gameHistoryRequest(kBase, 9876543, kNow),
         "https://games.example.org/tarvolin/pp.php5?var1=getgames&var2=9876543&nocache=1767225600123"},
        {"ids past 2^31", profileRequest(kBase, 4294967297.0, 0),
         "https://games.example.org/tarvolin/pp.php5?var1=getprofile&var2=4294967297&nocache=0"},
    };
    // All of these are plain GET requests: whatever they send is in the address, and the body has
    // to stay empty. The id 4294967297 is 2^32 + 1, which would shrink to 1 if it passed through
    // 32 bits.
    for (const auto& c : cases) {
        EXPECT_EQ(c.request.url, QString(c.url)) << c.what;
        EXPECT_EQ(c.request.method, qv::HttpRequest::Method::Get) << c.what;
        EXPECT_TRUE(c.request.body.isEmpty()) << c.what;
    }
    // Gives an address and not a request, and adds ".jpg" to the bare key itself.
    EXPECT_EQ(storedPictureAddress(kBase, "1767225600123abc", kNow),
              "https://games.example.org/tarvolin/upload/1767225600123abc.jpg?nocache=1767225600123");
}

// Ids are held as doubles, so the danger is an exponent or rounding. A default six-digit format
// would turn 1234567 into 1.23457e+06, and 1e15 has to come out as sixteen digits.
TEST(ServiceProtocol, NumbersTravelAsPlainDigits) {
    EXPECT_EQ(nocacheDigits(kNow), "1767225600123");
    EXPECT_EQ(nocacheDigits(kNow).size(), 13);
    EXPECT_EQ(playerIdText(1234567), "1234567");
    EXPECT_EQ(playerIdText(1e15), "1000000000000000");
    EXPECT_EQ(playerIdText(0), "0");
    EXPECT_EQ(playerIdText(2.5), "2.5");
    // An id that is no number still gives a fixed text, so the address stays well formed.
    EXPECT_EQ(playerIdText(std::nan("")), "NaN");
}

TEST(ServiceProtocol, PostBodiesKeepEveryValueExactly) {
    const auto login = loginRequest(kBase, "ann+b@mail.example", "p/w=x y");
    EXPECT_EQ(login.url, "https://games.example.org/tarvolin/ua.php");
    EXPECT_EQ(login.method, qv::HttpRequest::Method::Post);
    EXPECT_EQ(login.contentType, "application/x-www-form-urlencoded");
    // "+" has to become %2B because a form reader takes a bare plus for a space. The space itself
    // goes as %20, and "/" and "=" are encoded so that they cannot split a field.
    EXPECT_EQ(login.body, "var1=ann%2Bb%40mail.example&var2=p%2Fw%3Dx%20y&var3=1.0.0");

    const auto standing = ownStandingRequest(kBase, "Runner", "abc==");
    EXPECT_EQ(standing.url, "https://games.example.org/tarvolin/mr.php5");
    EXPECT_EQ(standing.body, "var1=Runner&var2=abc%3D%3D") << "\"==\" travels as %3D%3D";
    // The letter é is encoded as its two UTF-8 bytes, C3 and A9.
    EXPECT_EQ(recoveryRequest(kBase, "é@x.org").body, "var1=%C3%A9%40x.org");
    EXPECT_EQ(recoveryRequest(kBase, "a").url, "https://games.example.org/tarvolin/rp.php5");
    // The list's values are numbered in order as var1, var2 and so on, each encoded separately.
    EXPECT_EQ(scoreRequest(kBase, {"a+b", "c"}).body, "var1=a%2Bb&var2=c");
    EXPECT_EQ(scoreRequest(kBase, {}).url, "https://games.example.org/tarvolin/ss.php5");
}

// The flag follows the content: login, registration and standing take the password as a value of
// its own, and the score text has it inside. The top list and the recovery carry no password, so
// they stay unmarked.
TEST(ServiceProtocol, TheExchangesWithThePasswordAreMarkedAsCarryingCredentials) {
    qv::ScriptedRandom random;
    EXPECT_TRUE(loginRequest(kBase, "a@b.co", "pw").carriesCredentials);
    EXPECT_TRUE(registrationRequest(kBase, "abc", "a@b.co", "pw", random).carriesCredentials);
    EXPECT_TRUE(ownStandingRequest(kBase, "Runner", "pw").carriesCredentials);
    EXPECT_TRUE(scoreRequest(kBase, {"Runner,pw,1"}).carriesCredentials);
    EXPECT_FALSE(topListRequest(kBase, kNow).carriesCredentials);
    EXPECT_FALSE(recoveryRequest(kBase, "a@b.co").carriesCredentials);
}

TEST(ServiceProtocol, RegistrationWrapsEachValueWithItsOwnDrawAndSendsNoVersion) {
    qv::ScriptedRandom random;
    // "Qz7" for the name: Q is index 42, z 25, 7 59 of the 62 letters and digits.
    for (double i : {42.0, 25.0, 59.0}) random.push((i + 0.5) / 62);
    // The draws are used in order, three for each value: 0, 1, 2 for the address and 61 three
    // times for the password. Drawing in another order, or sharing one draw, would change the
    // body.
    for (double i : {0.0, 1.0, 2.0, 61.0, 61.0, 61.0}) random.push((i + 0.5) / 62);
    const auto r = registrationRequest(kBase, "abc", "a@b.co", "pw", random);
    EXPECT_EQ(r.url, "https://games.example.org/tarvolin/ra.php5");
    EXPECT_EQ(r.body, "var1=UXo3WVdKag%3D%3D&var2=YWJjWVVCaUxtTnY%3D&var3=OTk5Y0hjPQ%3D%3D");
    EXPECT_FALSE(r.body.contains("1.0.0"));
}

TEST(ServiceProtocol, UploadCarriesItsTwoHeadersInOrder) {
    // The boundary comes from the caller and has to appear unchanged in the header, since the
    // caller's body is passed on as it is.
    const auto r = uploadRequest(kBase, "abcdefghijklmnopqrstuvwxyabcdefg", "BODY");
    EXPECT_EQ(r.url, "https://games.example.org/tarvolin/uploadpicture.php");
    EXPECT_EQ(r.method, qv::HttpRequest::Method::Post);
    EXPECT_TRUE(r.contentType.isEmpty()) << "Content-Type goes among the ordered headers";
    ASSERT_EQ(r.headers.size(), 2u);
    // The headers are compared by position, so swapping the two fails even if their contents are
    // right.
    EXPECT_EQ(r.headers[0], (std::pair<QByteArray, QByteArray>{"Cache-Control", "no-cache"}));
    EXPECT_EQ(r.headers[1], (std::pair<QByteArray, QByteArray>{
                                "Content-Type", "multipart/form-data; boundary=abcdefghijklmnopqrstuvwxyabcdefg"}));
    EXPECT_EQ(r.body, "BODY");
}

}  // namespace
