// The engine in process: the names a payload may hold, the bill of
// materials' rules, the digests taken beside the reading, the steps and
// progress a front end is told, a cancel, and every Core Foundation object
// released.
#include <sys/mman.h>

#include "BillOfMaterials.h"
#include "CFRuntime.h"
#include "Digest.h"
#include "Install.h"
#include "InstallerFixture.h"
#include "PayloadPath.h"
#include "PipelinedDigest.h"
#include "Version.h"

namespace installer {
namespace {

// Runs the installer's parts, then its whole engine, inside the test process. Tables of good and
// bad text go through the path, version and bill of materials functions, and PipelinedDigest is
// fed from a descriptor or by hand and compared with DigestOf. The last two tests pass RunInstall
// a Recorder, whose Progress sets the flag that CancelRequested returns, so a cancel can start at
// a chosen file. Both take their snapshot of the game before the run, because what is expected
// afterwards is worked out from it.
TEST(PayloadPathTest, NamesAndLinkTargets) {
  struct Case {
    std::string path;
    bool safe;
  } paths[] = {
      {"Contents", true},           {"Contents/Resources/Update (US).pkg", true},
      {"Contents/Résumé", true},    {"", false},
      {"/Contents", false},         {"Contents/", false},
      {"Contents//MacOS", false},   {"Contents/./MacOS", false},
      {"Contents/../..", false},    {"..", false},
      {"Contents/a\nb", false},     {"Contents/\xC3", false},
      {"Contents/\xC0\xAF", false}, {std::string(256, 'a'), false},
  };
  // The less obvious refusals: \xC3 opens a two-byte UTF-8 sequence that never ends, \xC0\xAF is
  // an overlong spelling of a slash, and 256 letters are one byte more than Linux allows in a
  // name.
  for (const Case& each : paths) EXPECT_EQ(IsSafePayloadPath(each.path), each.safe) << each.path;

  struct Link {
    std::string path, target;
    bool inside;
  } links[] = {
      {"Contents/Frameworks/Current", "A", true},
      {"Contents/Resources/Data", "../Resources/GameData", true},
      {"Contents/Resources/Data", "../../Contents", true},
      {"Contents/Resources/Data", "../../..", false},
      {"Top", "..", false},
      {"Contents/Data", "/etc", false},
      {"Contents/Data", "", false},
      {"Contents/Data", "./.././Contents/x", true},
  };
  for (const Link& each : links) {
    // A target is followed from the folder that holds the link, not from the link itself. From
    // Contents/Resources, "../../Contents" climbs to the game's root and comes back in, while
    // "../../.." ends one folder above it. Top lies in the root, so a single ".." already leaves.
    EXPECT_EQ(LinkStaysInside(each.path, each.target), each.inside)
        << each.path << " -> " << each.target;
  }

  for (std::string name : {"Update (US).pkg", "100%", "a\nb", "é"}) {
    std::string decoded;
    std::string encoded = PercentEncode(name);
    // A bill of materials separates its fields with spaces and its entries with line feeds, so an
    // encoded name may hold neither.
    EXPECT_EQ(encoded.find_first_of(" \n"), std::string::npos);
    EXPECT_TRUE(PercentDecode(encoded, &decoded));
    EXPECT_EQ(decoded, name);
  }
  std::string decoded;
  // %41 and %4a stand for A and J, letters that need no escape; the others are a bare space, an
  // escape cut short and one that is not hexadecimal. Were %41 accepted, one file could be listed
  // under two spellings.
  for (const char* wrong : {"%41", "a b", "%4", "%zz", "%4a"}) {
    EXPECT_FALSE(PercentDecode(wrong, &decoded)) << wrong << ": one spelling for each name";
  }
}

TEST(VersionTest, FieldByFieldWithNoLimitOnTheNumbers) {
  struct Case {
    std::string lower, higher;
  } ordered[] = {
      {"1.0.6", "1.0.16"},
      {"1.0.6", "1.0.6.1"},
      {"1.0.5", " 1.0.7"},
      {"1.0.6", "1.0.10"},
      {"1.9", "1.10"},
      {"99.15.15", "100"},
      {"2.1b3", "2.1"},
      {"2.1d9", "2.1a1"},
      {"2.1a2", "2.1b1"},
      {"2.1b9", "2.1fc1"},
      {"2.1b2", "2.1b10"},
      {"1.0.5", "1.0.6"},
      {"4294967296", "4294967297"},
  };
  // A letter suffix marks a version that comes before the plain one, in the order d, a, b, fc, and
  // the number after it compares as a number, so b2 is below b10. The last pair lies beyond 32
  // bits: a parser that clamped there would find the two equal.
  for (const Case& each : ordered) {
    Version lower, higher;
    ASSERT_TRUE(ParseVersion(each.lower, &lower)) << each.lower;
    ASSERT_TRUE(ParseVersion(each.higher, &higher)) << each.higher;
    EXPECT_LT(CompareVersions(lower, higher), 0) << each.lower << " < " << each.higher;
    EXPECT_GT(CompareVersions(higher, lower), 0) << each.higher << " > " << each.lower;
  }
  // Missing fields count as zero, leading zeros carry no weight, and spaces around the version are
  // ignored; a space inside it is refused below.
  for (auto [a, b] : {std::pair<const char*, const char*>{"1.0", "1.0.0"},
                      {"1.00.06", "1.0.6"},
                      {" 1.0.6 ", "1.0.6"},
                      {"01", "1.0.0.0"}}) {
    Version left, right;
    ASSERT_TRUE(ParseVersion(a, &left) && ParseVersion(b, &right)) << a << " " << b;
    EXPECT_EQ(CompareVersions(left, right), 0) << a << " = " << b;
  }
  Version version;
  for (const char* unreadable :
       {"", " ", "one", "1..0", "1.0.", ".1", "1.0-beta", "1.0b", "1,0", "v1.0", "1.0 1"}) {
    EXPECT_FALSE(ParseVersion(unreadable, &version)) << '"' << unreadable << '"';
  }
}

TEST(BillOfMaterialsTest, ReadsWhatItWritesAndRefusesTheRest) {
  const std::string digest(64, 'a');
  // A line holds type, four-digit octal mode, size, digest or "-", the encoded name and, for a
  // link, its target. A link's size is the length of its target, here 4 for Info.
  const std::string good =
      "bill-of-materials 1\n"
      "d 0755 0 - Contents\n"
      "f 0644 12 " +
      digest +
      " Contents/Info%20file\n"
      "l 0777 4 - Contents/Link Info\n";
  BillOfMaterials bom;
  std::string why;
  ASSERT_TRUE(ParseBillOfMaterials(good, &bom, &why)) << why;
  EXPECT_EQ(bom.Entries().size(), 3u);
  // Only the file's 12 bytes count; with the link's 4 the sum would be 16.
  EXPECT_EQ(bom.FileBytes(), 12u);
  ASSERT_NE(bom.Find("Contents/Info file"), nullptr);
  EXPECT_EQ(bom.Find("Contents/Link")->target, "Info");
  EXPECT_EQ(FormatBillOfMaterials(bom), good);

  struct Case {
    std::string lines;
    std::string why;
  } cases[] = {
      {"", "line 2: too few fields"},
      {"x 0755 0 - Contents\n", "line 2: unknown type"},
      {"d 755 0 - Contents\n", "line 2: bad mode"},
      {"d 4755 0 - Contents\n", "line 2: a set-user-ID, set-group-ID or sticky bit"},
      {"d 0755 0 - Contents extra\n", "line 2: wrong number of fields"},
      {"f 0644 012 " + digest + " a\n", "line 2: bad size"},
      {"f 0644 1 abc a\n", "line 2: a file without a proper digest or size"},
      {"f 0644 1 " + digest + " Contents/a\n",
       "line 2: an entry whose folder is not listed before it"},
      {"d 0755 0 - a\nd 0755 0 - a\n", "line 3: a name listed twice"},
      {"l 0777 3 - a ../..\n", "line 2: a link whose size is not its target's"},
      {"l 0777 2 - a ..\n", "line 2: a link that leads out of the game"},
      {"d 0755 0 - a\nl 0777 1 - a/l b\nf 0644 1 " + digest + " a/l/f\n",
       "line 4: an entry whose folder is not listed before it"},
      {"d 0755 0 - ../a\n", "line 2: a name that leaves the game or cannot be used"},
      {"d 0755 0 - a%0Ab\n", "line 2: a name that leaves the game or cannot be used"},
      {"d 0755 0 - %2Fetc\n", "line 2: badly encoded name"},
      {"d 0755 0 - a", "line 2: no line feed at its end"},
  };
  for (const Case& each : cases) {
    std::string text = "bill-of-materials 1\n" + each.lines;
    // Gives the empty case a blank second line to fail on. The other cases go in as they stand,
    // because the last one is about its missing line feed.
    if (each.lines.empty()) text += "\n";
    EXPECT_FALSE(ParseBillOfMaterials(text, &bom, &why)) << each.lines;
    EXPECT_EQ(why, each.why) << each.lines;
  }
  EXPECT_FALSE(ParseBillOfMaterials("bill-of-materials 2\n", &bom, &why));
  EXPECT_EQ(why, "not a bill of materials");
}

std::string DigestOf(const std::string& bytes) {
  Sha256 digest;
  digest.Update(bytes.data(), bytes.size());
  return digest.Finish();
}

std::string Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // The bytes follow from position and seed alone, so a failure repeats: with seed 7 the first
  // three are 0, 17 and 33.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed) >> 3);
  return bytes;
}

// Read ahead through a ring of four small blocks, a file comes back whole
// and in order, however many times the ring goes round, and its digest is
// that of what came back.
TEST(PipelinedDigestTest, AFileReadAheadComesBackWholeWithItsDigest) {
  constexpr size_t kBlock = 4096;
  // An empty file, part of one block, exactly the ring's four blocks, and a file that goes round
  // the ring twice and ends in a block of 17 bytes.
  for (size_t size : {size_t{0}, size_t{1000}, 4 * kBlock, 9 * kBlock + 17}) {
    SCOPED_TRACE(size);
    std::string bytes = Pattern(size, 7);
    int fd = memfd_create("payload", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Leaves the descriptor's offset at the end of the file, and nothing here rewinds it: the
    // reader has to begin at the first byte by itself.
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    std::string read;
    {
      PipelinedDigest digest(kBlock, fd);
      const char* block = nullptr;
      int error = 0;
      ssize_t got;
      while ((got = digest.NextRead(&block, &error)) > 0) read.append(block, got);
      EXPECT_EQ(got, 0);
      EXPECT_EQ(digest.Finish(), DigestOf(bytes));
    }
    EXPECT_EQ(read, bytes);
    close(fd);
  }
  // A folder opens for reading, but read fails on it with EISDIR, which gives a real read error
  // without a faulty disk.
  int folder = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  PipelinedDigest digest(kBlock, folder);
  const char* block = nullptr;
  int error = 0;
  EXPECT_EQ(digest.NextRead(&block, &error), -1);
  EXPECT_EQ(error, EISDIR);
  close(folder);
}

// Messages filled by the reader are each compared with the digest they must
// have; the first that differs is named, and a message may be empty.
TEST(PipelinedDigestTest, NamesTheFirstMessageWhoseDigestDiffers) {
  // In blocks of 4096, the first message takes two full ones and 1808 bytes. The empty one never
  // enters the filling loop below and consists of EndMessage alone.
  const std::vector<std::string> messages = {Pattern(10000, 1), "", Pattern(3, 2),
                                             Pattern(40000, 3)};
  struct Case {
    std::vector<size_t> wrong;  // messages given another digest
    // The message's index, counted from 0. The lowest one wins whatever the order in wrong: {3, 1}
    // gives 1.
    size_t mismatch;
  } cases[] = {{{}, PipelinedDigest::kNone}, {{2}, 2}, {{3, 1}, 1}, {{0}, 0}};
  for (const Case& each : cases) {
    std::vector<std::string> expected;
    for (size_t i = 0; i < messages.size(); ++i) {
      bool wrong = std::find(each.wrong.begin(), each.wrong.end(), i) != each.wrong.end();
      // The digest of the message with one byte more, so it is well formed and can fail only by
      // comparison.
      expected.push_back(DigestOf(wrong ? messages[i] + "x" : messages[i]));
    }
    PipelinedDigest digest(4096);
    for (size_t i = 0; i < messages.size(); ++i) {
      for (size_t done = 0; done < messages[i].size(); done += digest.BlockSize()) {
        size_t size = std::min(digest.BlockSize(), messages[i].size() - done);
        memcpy(digest.NextBuffer(), messages[i].data() + done, size);
        digest.Add(size);
      }
      digest.EndMessage(expected[i]);
    }
    EXPECT_EQ(digest.Mismatch(), each.mismatch);
  }
}

// Records what the engine tells a front end; cancels when told to.
class Recorder : public InstallObserver {
 public:
  void StepStarted(InstallStep step) override { steps.push_back(InstallStepName(step)); }
  void Progress(uint64_t done, uint64_t total, const std::string& file) override {
    EXPECT_LE(done, total);
    EXPECT_GE(done, lastDone) << "progress went back";
    lastDone = done;
    this->total = total;
    files.push_back(file);
    // Only raises the flag; the engine learns of it when it next calls CancelRequested.
    if (cancelAt == file) cancelled = true;
  }
  bool CancelRequested() override { return cancelled; }

  std::vector<std::string> steps;
  std::vector<std::string> files;
  uint64_t lastDone = 0;
  uint64_t total = 0;
  std::string cancelAt;
  bool cancelled = false;
};

TEST_F(InstallerTest, InProcessTheEngineNamesItsStepsAndReleasesWhatItMade) {
  SetUpScene();
  Tree after = Updated(Snapshot(Game()));
  ScopedData data(mData);
  // A baseline, so that objects alive before the run are not counted as leaks. The result and the
  // recorder still exist when the count is compared.
  CFIndex live = host::LiveObjectCount(nullptr);
  Recorder recorder;
  InstallResult result = RunInstall(mPackage.string(), &recorder, BuiltInstallerTrust());
  EXPECT_EQ(result.status, InstallStatus::kInstalled) << result.subject << ": " << result.detail;
  EXPECT_EQ(host::LiveObjectCount(nullptr), live) << host::LiveObjectSummary();
  EXPECT_EQ(recorder.steps, (std::vector<std::string>{"read-package", "find-destination", "recover",
                                                      "check-destination", "prepare", "write",
                                                      "verify", "replace", "finish"}));
  uint64_t bytes = 0;
  // is_regular_file follows a link to its target, so without the second test a linked file's bytes
  // would be counted twice.
  for (const auto& item : fs::recursive_directory_iterator(mScratch / "payload")) {
    if (item.is_regular_file() && !item.is_symlink()) bytes += item.file_size();
  }
  EXPECT_EQ(recorder.total, bytes);
  EXPECT_EQ(recorder.lastDone, recorder.total);
  EXPECT_EQ(Snapshot(Game()), after);
  EXPECT_EQ(result.destination, Game().string());
  EXPECT_EQ(result.version, "1.0.6");
}

TEST_F(InstallerTest, InProcessACancelBeforeTheLastStepChangesNothing) {
  SetUpScene();
  Tree before = Snapshot(Game());
  ScopedData data(mData);
  Recorder recorder;
  // A file the update brings, so the cancel falls in the write step, when work has begun that must
  // be removed again.
  recorder.cancelAt = "Contents/Resources/GameData/world.dat";
  InstallResult result = RunInstall(mPackage.string(), &recorder, BuiltInstallerTrust());
  EXPECT_EQ(result.status, InstallStatus::kCancelled);
  EXPECT_EQ(result.step, InstallStep::kWrite);
  EXPECT_EQ(Snapshot(Game()), before);
  EXPECT_FALSE(fs::exists(WorkFolder()));
  EXPECT_FALSE(fs::exists(Receipt()));
}

}  // namespace
}  // namespace installer
