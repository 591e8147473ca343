// Packages made to hurt: names that leave the game, links that lead out,
// devices, set-user-ID bits, and payloads that lie about their bill of
// materials. Each is refused before the game is touched, and nothing is
// written outside it.
#include <archive.h>
#include <archive_entry.h>
#include <sys/sysmacros.h>

#include "BillOfMaterials.h"
#include "InstallerFixture.h"

namespace installer {
namespace {

// Builds packages from lists of Entry values and checks that the installer refuses them. A case in
// kHostile changes an honest payload and writes its bill of materials; the parameterized test
// stores both in the package, signs it, runs the installer, and compares the first error line and
// a snapshot of the scratch folder. Where a case calls Bom decides what it tests: after the change
// the bill carries the fault too, before it the payload disagrees with an honest bill. The last
// test breaks the archive file itself.
struct Entry {
  std::string path;
  mode_t type = AE_IFREG;
  mode_t mode = 0644;
  std::string data;
  std::string link;  // a symbolic link's target, or a hard link's other name
  bool hardLink = false;
  la_int64_t claimedSize = -1;  // a header that says another size
};

Entry File(const std::string& path, const std::string& data, mode_t mode = 0644) {
  Entry entry;
  entry.path = path;
  entry.data = data;
  entry.mode = mode;
  return entry;
}

Entry Folder(const std::string& path) {
  Entry entry;
  entry.path = path;
  entry.type = AE_IFDIR;
  entry.mode = 0755;
  return entry;
}

Entry Link(const std::string& path, const std::string& target) {
  Entry entry;
  entry.path = path;
  entry.type = AE_IFLNK;
  entry.mode = 0777;
  entry.link = target;
  return entry;
}

// Carries no data and no device number; WriteArchive adds the number for a character device.
Entry Special(const std::string& path, mode_t type) {
  Entry entry;
  entry.path = path;
  entry.type = type;
  entry.mode = 0666;
  return entry;
}

// The honest part of every payload: the update of the usual scene, shrunk
// to the game's Info.plist at 1.0.6.
std::vector<Entry> Honest() {
  return {Folder("Contents"), File("Contents/Info.plist", GameInfoPlist("1.0.6", kCreator))};
}

std::string Digest(const std::string& data) {
  Sha256 digest;
  digest.Update(data.data(), data.size());
  return digest.Finish();
}

// The bill of materials' line for an entry, as an honest maker writes it.
std::string BomLine(const Entry& entry) {
  char mode[8];
  snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(entry.mode));
  // Names and targets go in without percent-encoding, so a case's path may not hold a space, a
  // percent sign or anything else the bill wants escaped.
  switch (entry.type) {
    case AE_IFDIR:
      return std::string("d ") + mode + " 0 - " + entry.path + "\n";
    case AE_IFLNK:
      // The size field is the target's length, as the parser demands: 11 for "../../../..".
      return std::string("l 0777 ") + std::to_string(entry.link.size()) + " - " + entry.path + " " +
             entry.link + "\n";
    default:
      return std::string("f ") + mode + " " + std::to_string(entry.data.size()) + " " +
             Digest(entry.data) + " " + entry.path + "\n";
  }
}

std::string Bom(const std::vector<Entry>& entries) {
  std::string text = "bill-of-materials 1\n";
  for (const Entry& entry : entries) text += BomLine(entry);
  return text;
}

// Returns void because ASSERT_EQ needs it. A failed assertion leaves this function only, and the
// calling test goes on.
void WriteArchive(const fs::path& path, const std::vector<Entry>& entries) {
  struct archive* archive = archive_write_new();
  archive_write_set_format_pax(archive);
  archive_write_add_filter_gzip(archive);
  ASSERT_EQ(archive_write_open_filename(archive, path.c_str()), ARCHIVE_OK);
  for (const Entry& each : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_copy_pathname(entry, each.path.c_str());
    archive_entry_set_filetype(entry, each.type);
    archive_entry_set_perm(entry, each.mode);
    if (each.type == AE_IFLNK) archive_entry_copy_symlink(entry, each.link.c_str());
    if (each.hardLink) archive_entry_copy_hardlink(entry, each.link.c_str());
    if (each.type == AE_IFCHR) archive_entry_set_rdev(entry, makedev(1, 3));
    if (each.type == AE_IFREG) {
      // A claimed size of 0 counts as given, so only a negative one falls back to the data's
      // length. The size has to be set before the header is written, which comes ahead of the
      // data.
      archive_entry_set_size(entry, each.claimedSize >= 0
                                        ? each.claimedSize
                                        : static_cast<la_int64_t>(each.data.size()));
    }
    ASSERT_EQ(archive_write_header(archive, entry), ARCHIVE_OK) << archive_error_string(archive);
    if (!each.data.empty()) archive_write_data(archive, each.data.data(), each.data.size());
    archive_entry_free(entry);
  }
  archive_write_close(archive);
  archive_write_free(archive);
}

struct Hostile {
  const char* name;
  // The payload's entries and its bill of materials, given the test's
  // scratch folder (for names that aim at it).
  std::function<void(const fs::path& scratch, std::vector<Entry>* payload, std::string* bom)> make;
  std::string message;  // standard error's first line, after the package's name
};

// GoogleTest finds this by its name and the argument's namespace; without it a failing case would
// be printed as the raw bytes of the struct.
void PrintTo(const Hostile& hostile, std::ostream* out) {
  *out << hostile.name;
}

class HostilePackageTest : public InstallerTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostilePackageTest, IsRefusedAndWritesNothing) {
  SetUpScene();
  std::vector<Entry> payload = Honest();
  std::string bom;
  GetParam().make(mScratch.Path(), &payload, &bom);
  if (bom.empty()) bom = Bom(payload);
  // Replaces the archive SetUpScene put in the package. This and the bill must be in place before
  // Sign, or the signature would be for other contents.
  WriteArchive(mPackage / "Contents/Archive.pax.gz", payload);
  support::WriteFile(mPackage / "Contents/Archive.bom", bom);
  // Signed by a trusted publisher: what is refused is the payload itself.
  Sign();
  // Covers the whole scratch folder rather than the game alone, so that a file that escaped to a
  // place beside the game shows up as well.
  Tree before = Snapshot(mScratch.Path());

  Result run = Install();
  EXPECT_EQ(run.exitStatus, 1) << run.Text();
  std::string first = run.err.substr(0, run.err.find('\n'));
  std::string message = GetParam().message;
  size_t mark = message.find("$SCRATCH");
  // The scratch folder's path is known only at run time, so the table writes $SCRATCH, eight
  // characters, in its place.
  if (mark != std::string::npos) message.replace(mark, 8, mScratch.Path().string());
  EXPECT_EQ(first.substr(first.find(".pkg ") + 5), message) << run.err;
  // Nothing anywhere in the scratch folder (which holds the game) changed,
  // but for what the run itself wrote there.
  Tree after = Snapshot(mScratch.Path());
  after.erase("run.out");
  after.erase("run.err");
  before.erase("run.out");
  before.erase("run.err");
  EXPECT_EQ(after, before) << Describe(after);
}

void Add(std::vector<Entry>* payload, Entry entry) {
  payload->push_back(std::move(entry));
}

const Hostile kHostile[] = {
    {"BillNamesAPlaceAbove",
     [](const fs::path&, std::vector<Entry>* payload, std::string* bom) {
       Add(payload, File("../../../../escaped", "out\n"));
       *bom = Bom(*payload);
     },
     "was refused: Archive.bom, line 4: a name that leaves the game or cannot be used."},
    {"BillNamesAnAbsolutePath",
     [](const fs::path& scratch, std::vector<Entry>* payload, std::string* bom) {
       Add(payload, File((scratch / "escaped").string(), "out\n"));
       *bom = Bom(*payload);
     },
     "was refused: Archive.bom, line 4: a name that leaves the game or cannot be used."},
    {"BillHasALinkThatLeadsOut",
     [](const fs::path&, std::vector<Entry>* payload, std::string* bom) {
       // The link lies in Contents, so its first ".." reaches the game's root and the other three
       // climb above it.
       Add(payload, Link("Contents/out", "../../../.."));
       *bom = Bom(*payload);
     },
     "was refused: Archive.bom, line 4: a link that leads out of the game."},
    {"TwoLinksThatTogetherLeadOut",
     [](const fs::path&, std::vector<Entry>* payload, std::string* bom) {
       // Each stays inside as its text reads; E, through Up, leads two
       // folders above the game.
       Add(payload, Folder("Contents/Resources"));
       Add(payload, Folder("Contents/Resources/GameData"));
       Add(payload, Link("Contents/Resources/GameData/Up", ".."));
       // As text, Up counts as a fourth level below the root and the four ".." come back to the
       // root exactly, so the bill is accepted. On disk Up is Contents/Resources, two levels deep,
       // and the same four end two folders above. The message therefore names the entry and not a
       // line of the bill.
       Add(payload, Link("Contents/Resources/GameData/E", "Up/../../../.."));
       *bom = Bom(*payload);
     },
     "was refused: Contents/Resources/GameData/E is a link that leads out of the game."},
    {"BillHasASetUserIDFile",
     [](const fs::path&, std::vector<Entry>* payload, std::string* bom) {
       Add(payload, File("Contents/tool", "#!/bin/sh\n", 04755));
       *bom = Bom(*payload);
     },
     "was refused: Archive.bom, line 4: a set-user-ID, set-group-ID or sticky bit."},
    {"PayloadClimbsOut",
     [](const fs::path&, std::vector<Entry>* payload, std::string* bom) {
       *bom = Bom(*payload);
       // The bill does not list this name either, yet the message is about the place it names:
       // that check has to come before the look into the bill.
       Add(payload, File("../../../../escaped", "out\n"));
     },
     "was refused: ../../../../escaped names a place outside the game."},
    {"PayloadNamesAnAbsolutePath",
     [](const fs::path& scratch, std::vector<Entry>* payload, std::string* bom) {
       *bom = Bom(*payload);
       Add(payload, File((scratch / "escaped").string(), "out\n"));
     },
     "was refused: $SCRATCH/escaped names a place outside the game."},
    {"PayloadLinkLeadsOutAndAFileFollowsIt",
     [](const fs::path&, std::vector<Entry>* payload, std::string* bom) {
       *bom = Bom(*payload);
       Add(payload, Link("Contents/out", "../../../.."));
       // Would land outside the game if the link before it had been made. The refusal names the
       // link, so the install stops before this entry matters.
       Add(payload, File("Contents/out/escaped", "out\n"));
     },
     "was refused: Contents/out is a link that leads out of the game."},
    {"PayloadHasADevice",
     [](const fs::path&, std::vector<Entry>* payload, std::string* bom) {
       *bom = Bom(*payload);
       Add(payload, Special("Contents/null", AE_IFCHR));
     },
     "was refused: Contents/null is a device, a pipe or a socket."},
    {"PayloadHasAPipe",
     [](const fs::path&, std::vector<Entry>* payload, std::string* bom) {
       *bom = Bom(*payload);
       Add(payload, Special("Contents/pipe", AE_IFIFO));
     },
     "was refused: Contents/pipe is a device, a pipe or a socket."},
    {"PayloadSetsTheSetUserIDBit",
     [](const fs::path&, std::vector<Entry>* payload, std::string* bom) {
       Add(payload, File("Contents/tool", "#!/bin/sh\n", 0755));
       *bom = Bom(*payload);
       // The bill keeps 0755 and only the archive's header has the bit. The expected message names
       // the bit, not a difference from the bill.
       payload->back().mode = 04755;
     },
     "was refused: Contents/tool has a set-user-ID, set-group-ID or sticky bit."},
    {"PayloadHasAHardLink",
     [](const fs::path&, std::vector<Entry>* payload, std::string* bom) {
       *bom = Bom(*payload);
       Entry link = File("Contents/second", "");
       // The other name is a file of this same payload, so the link is refused for being a hard
       // link and not for where it points.
       link.link = "Contents/Info.plist";
       link.hardLink = true;
       link.claimedSize = 0;
       Add(payload, link);
     },
     "was refused: Contents/second is a hard link."},
    {"DataDoesNotMatchItsDigest",
     [](const fs::path&, std::vector<Entry>* payload, std::string* bom) {
       Add(payload, File("Contents/world.dat", "the true world\n"));
       *bom = Bom(*payload);
       // Both texts are 15 bytes long, so the size agrees and only the digest can tell them apart.
       payload->back().data = "the fake world\n";
     },
     "is damaged: Contents/world.dat does not match its digest in the bill of materials."},
    {"SizeDoesNotMatch",
     [](const fs::path&, std::vector<Entry>* payload, std::string* bom) {
       Add(payload, File("Contents/world.dat", "the true world\n"));
       *bom = Bom(*payload);
       // Now 24 bytes against the 15 in the bill, which is reported as a mismatch with the bill
       // and not as a wrong digest.
       payload->back().data += "and more\n";
     },
     "is damaged: Contents/world.dat does not match its bill of materials."},
    {"EntryTheBillDoesNotList",
     [](const fs::path&, std::vector<Entry>* payload, std::string* bom) {
       *bom = Bom(*payload);
       Add(payload, File("Contents/extra", "unlisted\n"));
     },
     "is damaged: Contents/extra is not in the bill of materials."},
    {"EntryTheBillListsIsMissing",
     [](const fs::path&, std::vector<Entry>* payload, std::string* bom) {
       // The extra entry goes into a copy, so the bill promises a file that the payload never
       // brings.
       std::vector<Entry> listed = *payload;
       listed.push_back(File("Contents/missing", "never sent\n"));
       *bom = Bom(listed);
     },
     "is damaged: Contents/missing is in the bill of materials but not in the payload."},
    {"TypeDoesNotMatch",
     [](const fs::path&, std::vector<Entry>* payload, std::string* bom) {
       Add(payload, Folder("Contents/Resources"));
       *bom = Bom(*payload);
       // Keeps the folder's path and its mode 0755, so the permissions are not what differs.
       payload->back() = File("Contents/Resources", "a file\n", 0755);
     },
     "is damaged: Contents/Resources does not match its bill of materials."},
    {"EntryTwice",
     [](const fs::path&, std::vector<Entry>* payload, std::string* bom) {
       *bom = Bom(*payload);
       // Add takes its entry by value: the copy is made before push_back can move the vector's
       // storage, which back() refers to.
       Add(payload, payload->back());
     },
     "is damaged: Contents/Info.plist is in the payload twice."},
};

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Installer, HostilePackageTest, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallerTest, ABrokenArchiveIsRefused) {
  SetUpScene();
  std::string archive = support::ReadFile(mPackage / "Contents/Archive.pax.gz");
  // Looks at mApps alone, so the run.out and run.err left in the scratch folder need no erasing
  // here.
  Tree before = Snapshot(mApps);
  for (const std::string& bytes :
       {archive.substr(0, archive.size() / 2), std::string("not an archive at all\n")}) {
    support::WriteFile(mPackage / "Contents/Archive.pax.gz", bytes);
    Result run = Install();
    EXPECT_EQ(run.exitStatus, 1) << run.Text();
    EXPECT_NE(run.err.find(" is damaged: "), std::string::npos) << run.err;
    EXPECT_EQ(Snapshot(mApps), before);
  }
}

}  // namespace
}  // namespace installer
