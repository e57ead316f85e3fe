// The docs name what the program takes: the manual page and the README
// list every kind of endpoint of the station's own TNC (tnc/endpoint.h),
// by its prefix and by its form, so a kind added to the table and not to
// the docs fails here.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tnc/endpoint.h"

namespace {

std::string ReadSource(const std::string& name) {
    std::ifstream in(std::string(KVOR_SOURCE_DIR) + "/" + name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The words of a manual page's line: a font macro's arguments, joined as
// troff joins them (the alternating ones, .BI .BR .IR and the like, without
// blanks), font changes dropped and "\-" a hyphen.
std::string ManLineText(const std::string& line) {
    std::string text = line;
    if (!line.empty() && line[0] == '.') {
        const size_t sp = line.find(' ');
        const std::string macro = line.substr(1, sp == std::string::npos ? std::string::npos : sp - 1);
        std::vector<std::string> args;
        std::string arg;
        bool quoted = false, any = false;
        for (size_t i = sp == std::string::npos ? line.size() : sp + 1; i < line.size(); i++) {
            const char c = line[i];
            if (c == '"') {
                quoted = !quoted;
                any = true;
            } else if (c == ' ' && !quoted) {
                if (any) args.push_back(arg);
                arg.clear();
                any = false;
            } else {
                arg += c;
                any = true;
            }
        }
        if (any) args.push_back(arg);
        const bool alternating = macro.size() == 2 && std::string("BIR").find(macro[0]) != std::string::npos &&
                                 std::string("BIR").find(macro[1]) != std::string::npos;
        text.clear();
        for (size_t i = 0; i < args.size(); i++) text += (i == 0 || alternating ? "" : " ") + args[i];
    }
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            if (text[i + 1] == 'f' && i + 2 < text.size()) {
                i += 2;   // \fB, \fI, \fR, \fP
                continue;
            }
            if (text[i + 1] == '-') {
                out += '-';
                i++;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string ManText(const std::string& page) {
    std::istringstream in(page);
    std::string line, text;
    while (std::getline(in, line)) text += ManLineText(line) + "\n";
    return text;
}

}  // namespace

TEST(Docs, ManualLinesReadAsTroffPrintsThem) {
    struct { const char* line; const char* text; } cases[] = {
        {".BI kiss: DEVICE", "kiss:DEVICE"},
        {".BR kiss\\-tcp: \\fIHOST\\fP[:\\fIPORT\\fP]", "kiss-tcp:HOST[:PORT]"},
        {".BI \\-\\-dir \" DIR\"", "--dir DIR"},
        {".B kvor \\-\\-new\\-station", "kvor --new-station"},
        {"plain \\fBtext\\fR here", "plain text here"},
    };
    for (auto& c : cases) EXPECT_EQ(ManLineText(c.line), c.text) << c.line;
}

TEST(Docs, EveryKindOfTheStationsOwnTncIsInTheManualAndTheReadme) {
    const std::string man = ManText(ReadSource("docs/kvor.1")), readme = ReadSource("README.md");
    ASSERT_NE(man.find("ENDPOINTS"), std::string::npos);
    ASSERT_NE(readme.find("For developers"), std::string::npos);
    ASSERT_FALSE(TncEndpointKinds().empty());
    for (const TncEndpointKind& k : TncEndpointKinds()) {
        SCOPED_TRACE(std::string(k.form));
        const std::string prefix(k.prefix), form(k.form);
        EXPECT_TRUE(form.starts_with(prefix));
        EXPECT_NE(man.find(form), std::string::npos) << "docs/kvor.1 does not name " << form;
        EXPECT_NE(readme.find("`" + form + "`"), std::string::npos) << "README.md does not name " << form;
        // The default port, where there is one, is the one --help and the
        // manual say.
        if (k.defaultPort != 0) {
            const std::string port = std::to_string(k.defaultPort);
            EXPECT_NE(std::string(k.help).find(port), std::string::npos);
            EXPECT_NE(man.find("default port " + port), std::string::npos);
        }
    }
}

namespace {

// What a program prints (its standard output).
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

}  // namespace

// The manual and --help both name the options of the station's own TNC,
// the message keys, ctrl-O and the setting for today's forms with its key;
// --help says that --new-station stops once the directory is made.
TEST(Docs, TheManualAndHelpNameTheFeedOptionsTheMessageKeysAndTodaysForms) {
    const std::string man = ManText(ReadSource("docs/kvor.1"));
    const std::string help = Output("'" KVOR_BINARY_DIR "/kvor' --help");
    ASSERT_NE(help.find("usage: kvor"), std::string::npos);
    for (const char* word : {"--feed-passcode-file", "--feed-filter", "kiss:", "kiss-tcp:", "feed:", "S, E, K, M",
                             "ctrl-O", "alt-T", "FORMS=-1", "DIGI=OFF", "|TODAY", "WIDE1-1,WIDE2-1"}) {
        EXPECT_NE(man.find(word), std::string::npos) << "docs/kvor.1 does not name " << word;
        EXPECT_NE(help.find(word), std::string::npos) << "--help does not name " << word;
    }
    EXPECT_NE(help.find("--new-station DIR  make a new station directory DIR holding the shipped\n"
                        "                     maps, and stop"),
              std::string::npos);
}
