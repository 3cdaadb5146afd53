#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fstream>
#include <string>

#include "base/JsonReader.h"
#include "support/ScratchDir.h"

namespace {

struct ParseCase {
    const char* name;
    std::string text;
    bool ok;
    const char* errorPart;
};

TEST(JsonReader, AcceptsDocumentsAndRefusesDamagedOnes) {
    const ParseCase cases[] = {
        {"object", R"({"a": [1, 2.5, "x", true, null]})", true, ""},
        {"trailing space", "[1]\n \t", true, ""},
        {"empty", "", false, "parse error"},
        {"truncated", R"({"a": [1, 2)", false, "parse error"},
        // The reason reads as one sentence with its place: no full stop of its own before " at".
        {"unclosed string", R"({"a": "xyz)", false, "Missing a closing quotation mark in string at offset 10"},
        {"garbage after", "{} {}", false, "must not be followed"},
        {"deep but allowed", std::string(256, '[') + std::string(256, ']'), true, ""},
        {"one level too deep", std::string(257, '[') + std::string(257, ']'), false, "deeper than 256"},
        {"hostile nesting", std::string(100000, '['), false, "deeper than 256"},
        {"hostile objects", [] {
             std::string s;
             for (int i = 0; i < 100000; ++i) s += "{\"a\":";
             return s;
         }(),
         false, "deeper than 256"},
    };
    for (const ParseCase& c : cases) {
        rapidjson::Document doc;
        doc.SetObject();
        const JsonReadResult result = ParseJson(c.text, doc);
        EXPECT_EQ(result.ok, c.ok) << c.name << ": " << result.error;
        if (c.ok) {
            EXPECT_TRUE(result.error.empty()) << c.name;
            EXPECT_FALSE(doc.IsNull()) << c.name;
        } else {
            EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << c.name << ": " << result.error;
            EXPECT_TRUE(doc.IsNull()) << c.name;
        }
    }
}

TEST(JsonReader, KeepsValuesAndHonoursACustomLimit) {
    rapidjson::Document doc;
    ASSERT_TRUE(ParseJson(R"({"n": 12, "s": "t\u00e9", "v": [[1]]})", doc).ok);
    EXPECT_EQ(doc["n"].GetInt(), 12);
    EXPECT_STREQ(doc["s"].GetString(), "t\xc3\xa9");
    EXPECT_EQ(doc["v"][0][0].GetInt(), 1);
    EXPECT_TRUE(ParseJson("[[1]]", doc, 2).ok);
    EXPECT_FALSE(ParseJson("[[[1]]]", doc, 2).ok);
}

// Numbers written in their shortest exact form read back as the same double: a project read and
// written again must not drift in the last place (a clip of 1924.5518056188062 ms did).
TEST(JsonReader, NumbersReadBackExactly) {
    for (const double written : {1924.5518056188062, 3924.551805618806, 1.9245518056188063, 0.1, 1e-300,
                                 8624.551805618807, 2.0020000000000004}) {
        rapidjson::Document doc;
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartArray();
        writer.Double(written);
        writer.EndArray();
        ASSERT_TRUE(ParseJson(buffer.GetString(), doc).ok);
        EXPECT_EQ(doc[0].GetDouble(), written) << buffer.GetString();
    }
}

// A file is parsed as it is read, through a buffer smaller than large documents: the result is the
// parse of its whole text, also where numbers, strings and escapes straddle the buffer's edges, and
// a refused file says why with its path.
TEST(JsonReader, FilesReadAsTheirWholeTextParses) {
    ScratchDir dir;
    std::string large = "[";
    for (int i = 0; i < 40000; ++i) {
        large += (i == 0 ? "" : ",") + std::to_string(i * 1.0000001) + ",\"t\\u00e9\\n" + std::to_string(i) + "\"";
    }
    large += "]";
    ASSERT_GT(large.size(), 3u * 65536u);
    // White space of every kind in runs of 0 to 40 characters between the tokens, so that runs start,
    // end and lie across the buffer's edges.
    std::string spaced = "{\"v\":[";
    for (int i = 0; i < 30000; ++i) {
        const std::string run = std::string(static_cast<size_t>(i % 41), " \n\t\r"[i % 4]);
        spaced += (i == 0 ? "" : ",") + run + std::to_string(i * 1.0000001) + run + "," + run + "\"s" +
                  std::to_string(i) + "\"" + run;
    }
    spaced += "] , \"end\" :\ttrue }";
    ASSERT_GT(spaced.size(), 3u * 65536u);
    const ParseCase cases[] = {
        {"large", large, true, ""},
        {"large, truncated", large.substr(0, 200001), false, "parse error"},
        {"large with white space", spaced, true, ""},
        {"white space to the buffer's end", "[1]" + std::string(2 * 65536 - 3, ' '), true, ""},
        {"garbage after white space past the buffer", "[1]" + std::string(70000, '\n') + "x", false,
         "must not be followed"},
        {"white space only", std::string(65536 + 7, '\t'), false, "parse error"},
        {"object", R"({"a": [1, 2.5, "x", true, null]})", true, ""},
        {"empty", "", false, "parse error"},
        {"garbage after", "{} {}", false, "must not be followed"},
        {"hostile nesting", std::string(100000, '['), false, "deeper than 256"},
    };
    for (const ParseCase& c : cases) {
        const std::string path = dir / "case.json";
        std::ofstream(path, std::ios::binary) << c.text;
        rapidjson::Document fromFile;
        rapidjson::Document fromText;
        const JsonReadResult read = ReadJsonFile(path, fromFile);
        const JsonReadResult parsed = ParseJson(c.text, fromText);
        EXPECT_EQ(c.ok, read.ok) << c.name << ": " << read.error;
        EXPECT_TRUE(fromFile == fromText) << c.name;
        if (!c.ok) {
            EXPECT_EQ(path + ": " + parsed.error, read.error) << c.name;
            EXPECT_NE(read.error.find(c.errorPart), std::string::npos) << c.name << ": " << read.error;
        }
    }
    rapidjson::Document doc;
    const JsonReadResult folder = ReadJsonFile(dir.path(), doc);
    EXPECT_FALSE(folder.ok);
    EXPECT_EQ("cannot read " + dir.path(), folder.error);
}

TEST(JsonReader, MissingFileIsAnError) {
    rapidjson::Document doc;
    const JsonReadResult result = ReadJsonFile("/nonexistent/framewick.json", doc);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("/nonexistent/framewick.json"), std::string::npos);
}

}  // namespace
