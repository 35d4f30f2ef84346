/*
 * Checks which announcements from the backend are shown, how their fields are cleaned, and which
 * colour goes with a severity. Parsing yields either a complete announcement or nothing, and the
 * severity it keeps is plain text that the accent lookup later accepts in any form.
 */
#include "backend/announcement.hpp"

#include <gtest/gtest.h>

using tovra::app::announcementAccent;
using tovra::app::parseAnnouncement;
using Json = nlohmann::ordered_json;

namespace {

TEST(AnnouncementTest, ParsingRules) {
    struct Case {
        const char* name;
        const char* json;
        bool present;
        const char* severity;
    };
    // An announcement needs a text id that is not blank and at least one of title, body or image.
    // A link alone is not enough. A severity that is not text becomes "info", while unknown text
    // such as "urgent" is kept.
    const Case cases[] = {
        {"title only", R"({"id":"a","title":"News"})", true, "info"},
        {"body only", R"({"id":"a","body":"Text"})", true, "info"},
        {"image only", R"({"id":"a","image_url":"https://x/y.png"})", true, "info"},
        {"blank id", R"({"id":"  ","title":"News"})", false, ""},
        {"numeric id", R"({"id":5,"title":"News"})", false, ""},
        {"no id", R"({"title":"News"})", false, ""},
        {"link alone", R"({"id":"a","link_url":"https://x"})", false, ""},
        {"blank title and body", R"({"id":"a","title":"  ","body":""})", false, ""},
        {"numeric severity", R"({"id":"a","title":"News","severity":3})", true, "info"},
        {"any text severity", R"({"id":"a","title":"News","severity":"urgent"})", true, "urgent"},
        {"not an object", R"(["id"])", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = parseAnnouncement(Json::parse(c.json));
        // The severity of a refused case is never compared, so its empty string in the table has
        // no meaning.
        ASSERT_EQ(a.has_value(), c.present);
        if (a) {
            EXPECT_EQ(a->severity.toStdString(), c.severity);
        }
    }
}

TEST(AnnouncementTest, TextIsKeptAsReceivedAndBlankFieldsAreNone) {
    // Blankness is judged on the trimmed text, but the value is stored untrimmed: "  Hello " keeps
    // its spaces, while " " becomes none, as does the number 7.
    const auto a = parseAnnouncement(Json::parse(
        R"({"id":"a","title":"  Hello ","body":" ","image_url":7,"link_url":"https://example.com/x"})"));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->title, QStringLiteral("  Hello "));
    EXPECT_FALSE(a->body.has_value());
    EXPECT_FALSE(a->imageUrl.has_value());
    EXPECT_EQ(a->linkUrl, QStringLiteral("https://example.com/x"));
}

TEST(AnnouncementTest, AccentBySeverity) {
    EXPECT_EQ(announcementAccent(QStringLiteral("promo")), QStringLiteral("#34D39A"));
    EXPECT_EQ(announcementAccent(QStringLiteral("warning")), QStringLiteral("#F5A524"));
    EXPECT_EQ(announcementAccent(QStringLiteral("info")), QStringLiteral("#8B5CF6"));
    // Severities match by exact case, so "Promo" is unknown and gets the same colour as "info".
    EXPECT_EQ(announcementAccent(QStringLiteral("Promo")), QStringLiteral("#8B5CF6"));
}

}  // namespace
