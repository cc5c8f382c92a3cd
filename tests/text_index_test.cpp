// The full-text index over real files in a temporary directory: the text
// taken from troff, info and HTML; a catalogue of manual pages (plain, gz,
// bz2 and xz) indexed and asked, rank by rank; a refresh after pages and
// entries changed, went and came; and a change in the browser that updates
// the index, or marks it stale when the update fails while the change stands.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "browser/ranked.h"
#include "db/text_extract.h"
#include "db/text_index.h"
#include "entries/changes.h"
#include "tests/support/database.h"
#include "tests/support/rig.h"
#include "tests/support/temp_dir.h"
#include "tui/keys.h"

namespace {

using LorLib::kTopic;
using LorTest::MakeEntry;

// --- the text of a document

TEST(DocumentText, TroffInfoAndHtmlBecomePlainLines) {
  // A case passes when every string of has occurs somewhere in the extracted text, none of hasNot
  // does, and summary is equal as a whole. Substrings are used so that line breaks and spacing
  // between the pieces stay free.
  struct Case {
    const char* what;
    DocText::Kind kind;
    std::string source;
    std::vector<std::string> has;
    std::vector<std::string> hasNot;
    std::string summary;
  };
  // The troff summary is what follows the \- of the NAME line, and info and HTML expect an empty
  // one. In the info case the index marker holds NUL bytes, so its string is built with an
  // explicit length: built from the bare literal it would end at the first NUL. Expecting
  // "stat(2)," from .BR stat (2), checks that the macro's arguments are joined without a blank.
  const std::vector<Case> cases = {
      {"troff requests, fonts and escapes",
       DocText::Kind::kManual,
       ".\\\" a comment\n.TH OPEN 2\n.SH NAME\nopen, openat \\- open and possibly create a file\n"
       ".SH DESCRIPTION\n.B O_NOFOLLOW\nfails on a \\fIsymbolic\\fP link\\(emalways.\n"
       ".BR stat (2),\n.PP\n.in +4n\n\\*(lqquoted\\*(rq \\s-1SMALL\\s0 text\n",
       {"O_NOFOLLOW", "fails on a symbolic link-always.", "stat(2),", "SMALL text"},
       {".TH", "\\f", "comment", ".in", "\\s"},
       "open and possibly create a file"},
      {"info node headers and index markers",
       DocText::Kind::kInfo,
       std::string("This is grep.info\n\x1f\nFile: grep.info,  Node: Top,  Next: Intro\n\n"
                   "grep searches\n\x1f\nFile: grep.info,  Node: Intro\n\nan ") +
           std::string("\0\b[index\0\b]", 12) + " entry\n",
       {"grep searches", "an [index] entry"},
       {"Node:", "\x1f"},
       ""},
      {"HTML tags, scripts and entities",
       DocText::Kind::kHtml,
       "<html><head><style>p { color: red }</style><script>var hidden;</script></head>"
       "<body><p>Fish &amp; chips &lt;3</p><!-- gone --><p>caf&#233;</p></body></html>",
       {"Fish & chips <3", "caf\xC3\xA9"},
       {"<p>", "color", "hidden", "gone"},
       ""},
  };
  for (const Case& c : cases) {
    const DocText::Extracted out = DocText::Extract(c.source, c.kind);
    for (const std::string& s : c.has) {
      // The whole extracted text is printed on a failure, since the missing string alone would not
      // show what the extraction made of the source.
      EXPECT_NE(out.text.find(s), std::string::npos) << c.what << ": " << s << " in\n" << out.text;
    }
    for (const std::string& s : c.hasNot) {
      EXPECT_EQ(out.text.find(s), std::string::npos) << c.what << ": " << s << " in\n" << out.text;
    }
    EXPECT_EQ(out.summary, c.summary) << c.what;
  }
}

TEST(DocumentText, KindsSectionsAndTheMatchingLine) {
  // The kind depends on the content as well as the name: two names with section suffix 2 come out
  // differently because only one text starts with a troff request. The .gz is looked past, and
  // .HTML counts in capitals too.
  EXPECT_EQ(DocText::KindOf("/m/open.2.gz", ".TH OPEN 2\n"), DocText::Kind::kManual);
  EXPECT_EQ(DocText::KindOf("/m/notes.2", "Not troff\n"), DocText::Kind::kPlain);
  EXPECT_EQ(DocText::KindOf("/d/index.HTML", "<p>"), DocText::Kind::kHtml);
  EXPECT_EQ(DocText::ManualSection("/m/open.3posix.gz"), "3posix");
  EXPECT_EQ(DocText::ManualSection("/m/README.md"), "");
  // The words are given in lower case and match any case in the text. The line returned is the
  // original one without its outer blanks, so "so_reuse" brings back "the SO_REUSEADDR flag".
  EXPECT_EQ(DocText::MatchingLine("one\n  the SO_REUSEADDR flag \nlast", {"so_reuse"}),
            "the SO_REUSEADDR flag");
  // A word matches at the start of a word only.
  EXPECT_EQ(DocText::MatchingLine("ALSO_REUSE\n", {"so_reuse"}), "");
}

// --- a catalogue of manual pages

class IndexTest : public ::testing::Test {
 protected:
  // Builds a tree of 16 entries with nine readable files behind them. The refresh test counts on
  // both numbers, so an entry or page added here changes them. Words such as gzipword, bzipword
  // and SO_REUSEADDR stand in one page and in no Name or Description, so a hit on them proves that
  // the page's text was read.
  void SetUp() override {
    // Supplies the hit by text alone for "open" and "pla"; neither word is in this entry's Name or
    // Description.
    dir.Write("notes.txt", "Open these plain notes when printing.\n");
    LorTest::WriteDatabase(dir / "lor.ini",
                           {MakeEntry("Anonymous", "Notes kept anonymous", "notes.txt"),
                            MakeEntry("Manuals", "The manual pages", "manuals.lor", kTopic)});
    LorTest::WriteDatabase(dir / "manuals.lor", {MakeEntry("1 User commands", "", "s1.lor", kTopic),
                                                 MakeEntry("2 System calls", "", "s2.lor", kTopic),
                                                 MakeEntry("3 Library calls", "", "s3.lor", kTopic),
                                                 MakeEntry("7 Miscellany", "", "s7.lor", kTopic)});
    Page("printenv.1", "printenv - print the environment");
    Page("printf.1", "printf - format and print data");
    WriteS1({"printenv", "printf"});
    Page("connect.2", "connect \\- initiate a connection on a socket\n.PP\ngzipword", "gzip");
    Page("open.2", "open \\- open a file\n.B O_NOFOLLOW\nbzipword", "bzip2");
    Page("socket.2", "socket \\- create an endpoint for communication");
    // openat has no file at all. It can be found by its entry only, which gives "open" a prefix
    // match, and it adds to the entries counted but not to the pages read.
    LorTest::WriteDatabase(
        dir / "s2.lor",
        {MakeEntry("connect", "initiate a connection on a socket", "connect.2.gz"),
         MakeEntry("open", "open a file", "open.2.bz2"), MakeEntry("openat", "", "", 3),
         MakeEntry("socket", "create an endpoint for communication", "socket.2")});
    Page("printf.3", "printf \\- formatted output conversion\n.PP\nxzword", "xz");
    Page("printf.3posix", "printf \\- print formatted output");
    // The topic 3posix is stored ahead of printf, so a plain walk would meet the 3posix page
    // first. The ranking test expects the opposite order and so tells section order from walk
    // order.
    LorTest::WriteDatabase(dir / "s3.lor",
                           {MakeEntry("3posix", "", "s3p.lor", kTopic),
                            MakeEntry("printf", "formatted output conversion", "printf.3.xz")});
    LorTest::WriteDatabase(dir / "s3p.lor",
                           {MakeEntry("printf", "print formatted output", "printf.3posix")});
    Page("socket.7", "socket \\- Linux socket interface\n.SH OPTIONS\n.B SO_REUSEADDR\nreuse");
    LorTest::WriteDatabase(dir / "s7.lor",
                           {MakeEntry("socket", "Linux socket interface", "socket.7")});
    // Only the path is set here. No index exists until a test calls Refresh.
    indexPath = dir / "index.sqlite";
  }

  // Writes a page with the least troff that has a title and a NAME section. With a compressor the
  // plain file is replaced by name.gz, name.bz2 or name.xz, which is why the entries name those
  // files. The gzip, bzip2 and xz programs must be installed; if one fails, the assertion ends
  // this helper, not the calling test.
  void Page(const std::string& name, const std::string& nameLine,
            const std::string& compressor = "") {
    dir.Write(name, ".TH X 1\n.SH NAME\n" + nameLine + "\n");
    if (compressor.empty()) return;
    const std::string command = compressor + " -f " + (dir / name);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  // Replaces the whole section 1 database, so a second call with other names both removes and adds
  // entries. It writes no pages: an entry may name a file that is missing or is made later.
  void WriteS1(const std::vector<std::string>& names) {
    std::vector<LorLib::Entry> entries;
    for (const std::string& n : names) entries.push_back(MakeEntry(n, n + " page", n + ".1"));
    LorTest::WriteDatabase(dir / "s1.lor", entries);
  }

  // Uses EXPECT because an ASSERT cannot be used in a function that returns a value. Each call
  // starts with new stats, so a test compares the counts of one run.
  TextIndex::RefreshStats Refresh() {
    TextIndex::RefreshStats stats;
    std::string error;
    EXPECT_TRUE(TextIndex::RefreshFile(indexPath, dir / "lor.ini", {}, stats, error)) << error;
    return stats;
  }
  // Opens the index anew for each query and closes it on return, so every query sees the result of
  // the latest Refresh and no handle stays open while a test replaces the file. An index that
  // fails to open is reported and gives no hits instead of a null dereference.
  std::vector<TextIndex::Hit> Find(const std::string& text, const std::string& under = "") {
    std::string error;
    std::unique_ptr<TextIndex::Index> index = TextIndex::Index::Open(indexPath, false, error);
    EXPECT_TRUE(index) << error;
    if (!index) return {};
    return index->Find({text, under, 100});
  }
  // The results as readable keys: "Manuals/3 Library calls/printf".
  std::vector<std::string> Keys(const std::string& text, const std::string& under = "") {
    // Only the results are translated. The under argument goes through as it is, so it needs the
    // raw separator byte between its parts and not a slash.
    std::vector<std::string> keys;
    for (const TextIndex::Hit& h : Find(text, under)) {
      std::string k = h.key;
      for (char& c : k) {
        if (c == TextIndex::kKeySeparator) c = '/';
      }
      keys.push_back(k);
    }
    return keys;
  }

  LorTest::TempDir dir;
  std::string indexPath;
};

const std::string kS1 = "Manuals/1 User commands/";
const std::string kS2 = "Manuals/2 System calls/";
const std::string kS3 = "Manuals/3 Library calls/";
const std::string kS7 = "Manuals/7 Miscellany/";

TEST_F(IndexTest, ResultsComeRankByRank) {
  Refresh();
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> want;  // the first results, in order
  };
  // The tree is arranged so that each query has a traceable reason. "sock conn" finds connect
  // because its Name starts with conn and its Description has the word socket. "misc sock" takes
  // one word from the topic 7 Miscellany and the other from the Name. "ocket" is inside "socket"
  // in the Description of connect, so that entry ties with the two socket pages and comes first by
  // walk order.
  const std::vector<Case> cases = {
      {"the exact Name in man-db's section order, a variant after its section",
       "printf",
       {kS1 + "printf", kS3 + "printf", kS3 + "3posix/printf"}},
      {"letter case is ignored", "PRINTF", {kS1 + "printf", kS3 + "printf"}},
      {"quotes around a Name keep it exact", "\"printf\"", {kS1 + "printf", kS3 + "printf"}},
      {"a bracket or * keep prefixes first", "(open*", {kS2 + "open", kS2 + "openat"}},
      {"exact before prefix before text", "open", {kS2 + "open", kS2 + "openat", "Anonymous"}},
      {"several words, each the start of a word", "sock conn", {kS2 + "connect"}},
      {"punctuation between them is no word", "sock, (conn)* -", {kS2 + "connect"}},
      {"nor is a mark outside ASCII", "sock \xC2\xAB conn \xC2\xB7", {kS2 + "connect"}},
      {"a word in the topic path", "misc sock", {kS7 + "socket"}},
      {"a match in the text alone", "SO_REUSEADDR", {kS7 + "socket"}},
      {"in a gz page", "gzipword", {kS2 + "connect"}},
      {"in a bz2 page", "O_NOFOLLOW bzipword", {kS2 + "open"}},
      {"in an xz page", "xzword", {kS3 + "printf"}},
      {"inside a word as the last tier, ties in walk order",
       "ocket",
       {kS2 + "connect", kS2 + "socket", kS7 + "socket"}},
      {"two letters leave the text alone", "pl", {}},
      {"three letters reach it", "pla", {"Anonymous"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got = Keys(c.text);
    // A case lists just the leading results it is about. PRINTF, for example, names two of its
    // three, and the rest is cut off before the comparison.
    if (got.size() > c.want.size()) got.resize(c.want.size());
    EXPECT_EQ(got, c.want) << c.what << " (" << c.text << ")";
  }
  // The tiers the results came by.
  const std::vector<TextIndex::Hit> open = Find("open");
  // Must be an ASSERT: the next lines index the first three hits.
  ASSERT_GE(open.size(), 3u);
  EXPECT_EQ(open[0].tier, TextIndex::Tier::kExactName);
  EXPECT_EQ(open[1].tier, TextIndex::Tier::kNamePrefix);
  EXPECT_EQ(open[2].tier, TextIndex::Tier::kText);
  EXPECT_EQ(Find("SO_REUSEADDR").at(0).tier, TextIndex::Tier::kText);
  // Hit 1 is the second result, the section 3 page that follows the one from section 1.
  EXPECT_EQ(Find("printf").at(1).section, "3");
  // Below a topic only what is below it.
  EXPECT_EQ(Keys("printf",
                 "Manuals\x1F"
                 "3 Library calls"),
            (std::vector<std::string>{kS3 + "printf", kS3 + "3posix/printf"}));
}

TEST_F(IndexTest, ARefreshReadsWhatChangedAndDropsWhatWent) {
  const TextIndex::RefreshStats first = Refresh();
  // Two entries in the root, four section topics, then 2 + 4 + 2 + 1 + 1 in sections 1, 2, 3,
  // 3posix and 7. Topics count as entries.
  EXPECT_EQ(first.entries, 16u);
  // The nine are notes.txt, two pages of section 1, three of section 2, and one each of 3, 3posix
  // and 7. The topics and openat have no page to read.
  EXPECT_EQ(first.read, 9u);
  struct stat st {};
  ASSERT_EQ(::stat(indexPath.c_str(), &st), 0);
  // The mask leaves the permission bits and drops the file type that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "one user's index is theirs alone";

  EXPECT_EQ(Refresh().read, 0u) << "nothing changed, nothing read";

  // A page changed, an entry went, one came whose file is a FIFO.
  dir.Write("notes.txt", "Nothing but quince jelly here, twice as long as before.\n");
  // printf stays with its page untouched, printenv goes and pwd comes, so the counts below can
  // tell an unchanged entry from a removed and a new one.
  WriteS1({"printf", "pwd"});
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here. That the
  // refresh returns at all is part of the test.
  ASSERT_EQ(::mkfifo((dir / "pwd.1").c_str(), 0600), 0);
  const TextIndex::RefreshStats second = Refresh();
  // The two are notes.txt and pwd.1. The FIFO counts as read and again as unreadable, while
  // printf.1 is not read again although its database was rewritten.
  EXPECT_EQ(second.read, 2u);
  EXPECT_EQ(second.removed, 1u);
  EXPECT_EQ(second.unreadable, 1u);
  EXPECT_EQ(Keys("quince"), std::vector<std::string>{"Anonymous"});
  EXPECT_TRUE(Keys("plain").empty()) << "the old text is gone";
  EXPECT_TRUE(Keys("printenv").empty());
  EXPECT_EQ(Keys("pwd"), std::vector<std::string>{kS1 + "pwd"}) << "found by its entry alone";

  std::string error;
  std::unique_ptr<TextIndex::Index> index = TextIndex::Index::Open(indexPath, false, error);
  ASSERT_TRUE(index);
  // The same open index is asked before and after the database changes, so the answer must come
  // from the files as they are at the call, not from a state kept at opening.
  EXPECT_FALSE(index->OlderThanCatalogue());
  LorTest::WriteDatabase(dir / "s7.lor", {});
  EXPECT_TRUE(index->OlderThanCatalogue()) << "a database changed since";
}

TEST_F(IndexTest, AFileThatIsNoIndexOrIsDamagedIsMadeAgain) {
  dir.Write("index.sqlite", "not a database at all, just some text");
  Refresh();
  // Three exact matches: sections 1, 3 and 3posix.
  EXPECT_EQ(Keys("printf").size(), 3u);

  // An index whose first page stands but whose other pages are scrambled.
  std::string bytes = dir.Read("index.sqlite");
  // Makes sure that there are pages behind the first one, or the loop below would damage too
  // little to test anything.
  ASSERT_GT(bytes.size(), 8192u);
  // Starts at 4096 to leave the SQLite header whole, so the file still passes as a database at
  // first sight and the damage shows only when later pages are used. Inverting a byte always
  // changes it.
  for (std::size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(~bytes[i]);
  ::unlink((indexPath + "-wal").c_str());
  ::unlink((indexPath + "-shm").c_str());
  // The -wal and -shm files had to go first: SQLite could otherwise take intact pages from the log
  // in place of the damaged ones.
  dir.Write("index.sqlite", bytes);
  Refresh();
  EXPECT_EQ(Keys("printf").size(), 3u);
  EXPECT_FALSE(TextIndex::IsMarkedStale(indexPath));
}

// Another file put where the index or its lock goes is refused at once: a
// FIFO would hold the reader or the refresh for ever, a link would write
// through to what it names.
TEST_F(IndexTest, AnIndexPathThatIsNoPlainFileIsRefusedAtOnce) {
  const std::string target = dir / "target.txt";
  dir.Write("target.txt", "left alone");
  // Each make puts one kind of object at the path it is given. The lambdas return void, which the
  // ASSERT inside them requires.
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a link", [&](const std::string& p) { ASSERT_EQ(::symlink(target.c_str(), p.c_str()), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases use the same path, so what the case before left there is unlinked first.
    // Unlinking a link removes the link and leaves target.txt.
    const std::string path = dir / "other.sqlite";
    ::unlink(path.c_str());
    ::unlink((path + ".lock").c_str());
    c.make(path);
    // The lock gets the same object as the index, so RefreshRunning, which is asked about the
    // lock, is tested against it too.
    c.make(path + ".lock");
    std::string error;
    EXPECT_FALSE(TextIndex::Index::Open(path, false, error));
    EXPECT_FALSE(TextIndex::Index::Open(path, true, error));
    EXPECT_FALSE(TextIndex::RefreshRunning(path));
    TextIndex::RefreshStats stats;
    EXPECT_FALSE(TextIndex::RefreshFile(path, dir / "lor.ini", {}, stats, error));
    EXPECT_FALSE(error.empty());
    // In the link case a write through either link would have changed this text.
    EXPECT_EQ(dir.Read("target.txt"), "left alone");
  }
}

// --- changes in the browser

TEST(IndexedChanges, AChangeUpdatesTheIndexOrMarksItStale) {
  LorTest::TempDir cache;
  // Points the cache at a temporary directory, so the index made here never touches that of the
  // user running the tests. cache is declared first and therefore outlives the rig.
  LorTest::Rig f(LorTest::WithEnv({{"XDG_CACHE_HOME", cache.path()}}).Record());
  f.Database("lor.ini", {MakeEntry("Alpha", "First", "alpha.txt")});
  f.LoadSettings();
  f.SetUpBrowserScreen();
  const std::optional<std::string> path = TextIndex::UserIndexPath(f.host, f.host.DriveC());
  ASSERT_TRUE(path);
  ::mkdir((cache.path() + "/lor").c_str(), 0700);
  TextIndex::RefreshStats stats;
  std::string error;
  ASSERT_TRUE(TextIndex::RefreshFile(*path, f.OnDrive("lor.ini"), {}, stats, error)) << error;

  LorLib::DatabaseFile file;
  // Queued before the call because the test has a single thread: nothing could press a key while
  // AddToTopic waits for one.
  f.backend.PushKey(' ');
  Entries::AddToTopic(f.app, file, MakeEntry("Bravo", "Second", "bravo.txt"));
  EXPECT_TRUE(f.backend.Showed("Entry Added"));
  // AddToTopic leaves the database open in file. It is closed here so that the second change below
  // can use the same variable.
  f.app.fs.CloseFile(file);
  std::unique_ptr<TextIndex::Index> index = TextIndex::Index::Open(*path, false, error);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->Find({"bravo", "", 10}).size(), 1u) << "the index follows the change";
  // Closes the index before its files are unlinked and replaced.
  index.reset();

  // The index can no longer be written: the change stands, the index is stale.
  ::unlink(path->c_str());
  ::unlink((*path + "-wal").c_str());
  ::unlink((*path + "-shm").c_str());
  // A directory in the index's place makes the update fail even for root, whom permission bits
  // would not stop.
  ASSERT_EQ(::mkdir(path->c_str(), 0700), 0);
  // Drops what was shown so far; otherwise the "Entry Added" of Bravo would satisfy the check
  // meant for Charlie.
  f.backend.Forget();
  f.backend.PushKey(' ');
  Entries::AddToTopic(f.app, file, MakeEntry("Charlie", "Third", "charlie.txt"));
  f.app.fs.CloseFile(file);
  EXPECT_TRUE(f.backend.Showed("Entry Added"));
  EXPECT_EQ(LorTest::NamesOf(LorTest::ReadDatabase(f.OnDrive("lor.ini")).entries),
            (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
  EXPECT_TRUE(TextIndex::IsMarkedStale(*path));
}

// --- the find box

TEST(RankedFindBox, WalksUntilTheIndexIsReadyThenRanksAndSaysWhereItFinds) {
  LorTest::TempDir cache;
  LorTest::Rig f(LorTest::WithEnv({{"XDG_CACHE_HOME", cache.path()}}));
  f.Database("lor.ini", {MakeEntry("Alpha", "Letters", "alpha.lor", kTopic),
                         MakeEntry("Beta page", "About nothing", "beta.txt")});
  f.Database("alpha.lor", {MakeEntry("Delta", "Fourth letter", "delta.txt"),
                           MakeEntry("Gamma", "Third letter", "gamma.txt")});
  f.dir.Write("beta.txt", "plain words\n");
  // ZEBRA is only in the page's text. The walk by Name and Description must therefore find
  // nothing, and the index exactly one entry.
  f.dir.Write("gamma.txt", "first line\n  the ZEBRA word\n");
  f.LoadSettings();
  f.SetUpBrowserScreen();
  // The cast keeps a char above 127 from becoming a negative key code where char is signed.
  auto type = [&f](std::string_view text) {
    for (char c : text) f.backend.PushKey(static_cast<unsigned char>(c));
  };

  // Each run of the loop below starts from the path as the last one left it.
  // No index yet: the walk finds by Name and Description, and the frame says so.
  f.backend.PushKey('/');
  type("zeb");
  ASSERT_FALSE(f.RunLoop());
  EXPECT_NE(f.Text(23).find("Index not ready"), std::string::npos) << f.Text(23);
  EXPECT_NE(f.Text(22).find("0 Found"), std::string::npos) << f.Text(22);

  const std::optional<std::string> path = TextIndex::UserIndexPath(f.host, f.host.DriveC());
  ASSERT_TRUE(path);
  TextIndex::RefreshStats stats;
  std::string error;
  // Must come before the refresh, which creates the index file inside this directory.
  ASSERT_TRUE(TextIndex::MakeIndexDirectory(*path));
  ASSERT_TRUE(TextIndex::RefreshFile(*path, f.OnDrive("lor.ini"), {}, stats, error)) << error;

  // With it: the word of the page's text, its line on the key bar.
  f.backend.PushKey('/');
  type("zeb");
  ASSERT_FALSE(f.RunLoop());
  EXPECT_EQ(f.Text(23).find("Index not ready"), std::string::npos) << f.Text(23);
  EXPECT_NE(f.Text(22).find("1 Found"), std::string::npos) << f.Text(22);
  // Columns 11 to 15 hold exactly the five letters of the Name.
  EXPECT_EQ(f.Text(5, 11, 15), "Gamma");
  EXPECT_NE(f.Text(1).find("the ZEBRA word"), std::string::npos) << f.Text(1);

  // Enter lands on it; / there brings the same text and results back.
  f.backend.PushKey('/');
  type("zeb");
  f.backend.PushKey(Keys::kEnter);
  ASSERT_FALSE(f.RunLoop());
  // Depth 1 is inside Alpha, one level below the root, and entry 2 there is Gamma, after Delta.
  EXPECT_EQ(f.Depth(), 1);
  EXPECT_EQ(f.Current(), 2u);
  EXPECT_EQ(f.app.find.word, "zeb");
  f.backend.PushKey('/');
  ASSERT_FALSE(f.RunLoop());
  EXPECT_EQ(f.Text(22, 11, 13), "zeb");
  EXPECT_NE(f.Text(22).find("1 Found"), std::string::npos) << f.Text(22);
  // Elsewhere below a topic a find is below it, and its title says so; Tab
  // widens it to the whole catalogue.
  f.backend.PushKey(Keys::kUp);
  // Moving up to Delta leaves the entry that the last find landed on, so this opens a new find
  // instead of bringing "zeb" back.
  f.backend.PushKey('/');
  // The word is in beta.txt, whose entry lies in the root: outside Alpha, but inside the whole
  // catalogue that Tab searches below.
  type("plain");
  ASSERT_FALSE(f.RunLoop());
  EXPECT_NE(f.Text(21).find("Find in Alpha"), std::string::npos) << f.Text(21);
  EXPECT_NE(f.Text(22).find("0 Found"), std::string::npos) << "the root's page is not below Alpha";
  f.backend.PushKey('/');
  type("plain");
  f.backend.PushKey(Keys::kTab);
  ASSERT_FALSE(f.RunLoop());
  EXPECT_NE(f.Text(22).find("1 Found"), std::string::npos) << f.Text(22);
  EXPECT_EQ(f.Text(21).find("Find in"), std::string::npos) << f.Text(21);
}

}  // namespace
