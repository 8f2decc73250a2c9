/*
 * Feeds accepted and refused texts to the two checks on the parts of an HTTP address, the host
 * with its port and the object. Both matter because the texts go into a request, where a line
 * break would begin a new header line.
 */
#include "platform/HttpClient.h"

#include <gtest/gtest.h>

#include <string>

using tessaly2::platform::isValidHttpHost;
using tessaly2::platform::isValidHttpObject;

TEST(HttpClient, AHostIsANameOrAnAddressWithAnOptionalPort)
{
    for (const char* host : {"example.com", "Portal-2.Example.NET", "localhost", "a", "127.0.0.1", "127.0.0.1:8080",
                             "games.example:1", "games.example:65535", "[::1]", "[::1]:80", "[2001:db8::7]:443",
                             "[::ffff:192.0.2.1]"})
        EXPECT_TRUE(isValidHttpHost(host)) << host;

    // A DNS label may have at most 63 characters, so this is one too many.
    const std::string longLabel(64, 'a');
    // Ports run from 1 to 65535, so 0 and 65536 are refused. Digits and dots alone must form a
    // full IPv4 address, without leading zeros, and IPv6 needs its brackets. The literal with \x7f
    // is split because the escape would otherwise swallow the following "a" as another hex digit.
    for (const std::string& host : {
             std::string(), std::string("example.com/path"), std::string("example.com?q"),
             std::string("example.com#f"), std::string("user@example.com"), std::string("example\\com"),
             std::string("exa mple.com"), std::string("example.com\r\nX-Injected: 1"), std::string("example.com\t"),
             std::string("ex\x7f" "ample"), std::string("caf\xe9.example"), std::string("example.com:"),
             std::string("example.com:0"), std::string("example.com:65536"), std::string("example.com:80:80"),
             std::string("example.com:8a"), std::string("example.com."), std::string(".example.com"),
             std::string("a..b"), std::string("-example.com"), std::string("example-.com"), longLabel + ".com",
             std::string("256.1.1.1"), std::string("1.2.3"), std::string("01.2.3.4"), std::string("::1"),
             std::string("[::1"), std::string("[::1]x"), std::string("[::1]:"), std::string("[fe80::1%25eth0]"),
             std::string("[example.com]"), std::string("ex_ample.com")})
        EXPECT_FALSE(isValidHttpHost(host)) << host;
}

TEST(HttpClient, AnObjectIsAPathOfPrintableAsciiWithoutSpacesOrFragment)
{
    for (const char* object : {"/", "/servlet/DataGathering?cipherdata=01AB", "/a/b?x=%26&y=+"})
        EXPECT_TRUE(isValidHttpObject(object)) << object;
    // Apart from the forbidden characters, an object fails when it is empty or lacks the leading
    // slash.
    for (const char* object : {"", "servlet", "/a b", "/a\r\nX: 1", "/a#top", "/caf\xe9", "/\x7f"})
        EXPECT_FALSE(isValidHttpObject(object)) << object;
}
