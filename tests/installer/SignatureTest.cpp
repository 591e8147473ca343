// Signed packages end to end: the manifest and signature that MakePackage
// writes, as minisign and sha256sum check them; keys and signatures made by
// minisign, accepted by an installer that trusts the key; every package that
// is not signed by a trusted key, or was changed since, refused before
// anything changes; the trusted keys counted only where nobody else could
// have put them; and -allowUntrusted.
#include <fcntl.h>

#include <functional>

#include "InstallerFixture.h"
#include "PackageSigning.h"

namespace installer {
namespace {

// Signs packages with the demo publisher's key, a stranger's key or one made by minisign, and runs
// installers on them. SignatureTest adds an installer copy that trusts chosen keys, a stray key
// pair, and a check that game, work folder and receipt are untouched. Two tests follow good
// packages through to installation. The parameterised one signs a good package, clears
// mSignBeforeRun so the signature stays as made, and then lets a table row spoil the package;
// signing after that step would hide the damage.
const char* kUntrustedAdvice =
    "The game was not changed. Get the update from the game's makers again. A developer testing a "
    "package of their own can install it with Installer -pkg PACKAGE -allowUntrusted.\n";

// Runs a shell command line in the folder; its exit status.
int Shell(const std::string& command, const fs::path& folder, const fs::path& scratch) {
  // The folder reaches the shell as $0, so its path needs no quoting inside the command. If cd
  // fails, the command does not run and the status is cd's own failure.
  return RunProgram({"/bin/sh", "-c", "cd \"$0\" && " + command, folder.string()},
                    support::BaseEnvironment(), scratch)
      .exitStatus;
}

// Lets the tests do without minisign: one leaves out a single check, the other is skipped.
bool HaveMinisign() {
  return access("/usr/bin/minisign", X_OK) == 0;
}

class SignatureTest : public InstallerTest {
 public:
  // A copy of the built installer whose own TrustedKeys folder holds the
  // keys given.
  fs::path InstallerTrusting(const std::vector<fs::path>& keys) {
    // Works on a copy, so the build tree's installer keeps its keys. The copy's key folder is
    // emptied before the given keys go in, so no key that came with the build counts. Two keys
    // with the same file name make fs::copy throw, as it does not overwrite.
    fs::path bundle = CopyInstallerBundle(mScratch.Path());
    fs::remove_all(bundle / kTrustedKeysFolder);
    fs::create_directory(bundle / kTrustedKeysFolder);
    for (const fs::path& key : keys) fs::copy(key, bundle / kTrustedKeysFolder / key.filename());
    return bundle / "Contents/MacOS/Installer";
  }

  // Runs the program directly on the package as it stands, with no signing step in between.
  Result InstallWith(const fs::path& program) {
    return RunProgram({program.string(), "-pkg", mPackage.string()}, Environment(),
                      mScratch.Path());
  }

  // A key pair of this test's own, which no installer trusts.
  fs::path MakeStrangeKey() {
    std::string secret, publicKey;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function answers a
    // path.
    EXPECT_TRUE(MakeKeyPair("A stranger", &secret, &publicKey));
    support::WriteFile(mScratch / "stranger.key", secret);
    // The public half is kept only so that the expected message can name the key by its ID.
    support::WriteFile(mScratch / "stranger.pub", publicKey);
    return mScratch / "stranger.key";
  }

  // Besides the game itself, looks for the traces of an install that began: a work folder or a
  // receipt.
  void ExpectGameUnchanged(const Tree& before) {
    EXPECT_EQ(Snapshot(Game()), before);
    EXPECT_FALSE(fs::exists(WorkFolder()));
    EXPECT_FALSE(fs::exists(Receipt()));
  }
};

TEST_F(SignatureTest, MakePackageSignsWhatMinisignAndSha256sumVerify) {
  MakeGame();
  WriteHandOff(Game());
  fs::path root = mScratch / "payload";
  WriteTree(root, PackagePlan().files, GameInfoPlist("1.0.6", kCreator));
  support::WriteFile(mPackage / "Contents/Info.plist", PackageInfo(PackagePlan()));
  AddPackageText("Welcome.txt", "Welcome.\n");
  Result made =
      RunProgram({kMakePackage, "--sign", kPublisherKey, root.string(), mPackage.string()},
                 Environment(), mScratch.Path());
  ASSERT_EQ(made.exitStatus, 0) << made.Text();

  std::vector<std::string> listed;
  // A line is 64 hex digits of SHA-256, two separator characters, then the name, which therefore
  // starts at 66. A shorter line would make substr throw.
  for (const std::string& line : support::Lines(support::ReadFile(mPackage / "Contents/Manifest")))
    listed.push_back(line.substr(66));
  // The names are relative to Contents and in sorted order. The manifest does not list itself or
  // its signature, since neither could hold its own hash.
  EXPECT_EQ(listed, (std::vector<std::string>{"Archive.bom", "Archive.pax.gz", "Info.plist",
                                              "Resources/English.lproj/Welcome.txt"}));
  fs::path contents = mPackage / "Contents";
  // Run inside Contents, because sha256sum looks up the listed names from the current folder.
  EXPECT_EQ(Shell("sha256sum --quiet -c Manifest", contents, mScratch.Path()), 0);
  if (HaveMinisign()) {
    EXPECT_EQ(
        Shell("minisign -q -Vm Manifest -p " + kPublisherPublicKey, contents, mScratch.Path()), 0);
  }

  Result run = Install();
  EXPECT_EQ(run.exitStatus, 0) << run.Text();
  // One unbroken piece of output, which also shows that the signer is named before the game is
  // looked for.
  EXPECT_NE(run.out.find("Reading the package…\nSigned by Velmara demo publisher (key " +
                         KeyIdOf(kPublisherPublicKey) + ").\nFinding the game"),
            std::string::npos)
      << run.out;
}

TEST_F(SignatureTest, AKeyAndSignaturesMadeByMinisignAreAccepted) {
  if (!HaveMinisign()) GTEST_SKIP() << "minisign is not installed (scripts/install-deps)";
  // -W makes a key without a password, and the empty input keeps minisign from waiting for an
  // answer. All that follows needs the key, hence ASSERT.
  ASSERT_EQ(Shell("minisign -G -W -p publisher.pub -s publisher.key </dev/null >/dev/null",
                  mScratch.Path(), mScratch.Path()),
            0);
  fs::path installer = InstallerTrusting({mScratch / "publisher.pub"});
  // minisign names its key by its ID in the public key's comment.
  std::string comment = support::Lines(support::ReadFile(mScratch / "publisher.pub"))[0];
  std::string id = KeyIdOf(mScratch / "publisher.pub");
  EXPECT_EQ(comment, "untrusted comment: minisign public key " + id);
  // The installer names a key by its comment, and minisign's comment already ends in the ID, so
  // the ID appears twice.
  const std::string signedBy = "Signed by minisign public key " + id + " (key " + id + ").";
  mSignBeforeRun = false;
  struct Signer {
    const char* name;
    std::function<void()> sign;
  } signers[] = {
      {"MakePackage", [&] { Sign(mScratch / "publisher.key"); }},
      {"minisign",
       [&] {
         Sign();  // the manifest; then minisign's own signature of it
         // Writes Manifest.minisig over the signature that Sign has just made, so the installer
         // meets minisign's own.
         EXPECT_EQ(Shell("minisign -S -s " + (mScratch / "publisher.key").string() +
                             " -m Manifest </dev/null >/dev/null",
                         mPackage / "Contents", mScratch.Path()),
                   0);
       }},
      {"minisign, legacy form",
       [&] {
         Sign();
         // With -l minisign signs the file itself and not a hash of it, so this row covers the
         // second of its two signature forms.
         EXPECT_EQ(Shell("minisign -S -l -s " + (mScratch / "publisher.key").string() +
                             " -m Manifest </dev/null >/dev/null",
                         mPackage / "Contents", mScratch.Path()),
                   0);
       }},
  };
  for (const Signer& signer : signers) {
    SCOPED_TRACE(signer.name);
    fs::remove_all(Game());
    SetUpScene();
    signer.sign();
    Result run = InstallWith(installer);
    EXPECT_EQ(run.exitStatus, 0) << run.Text();
    EXPECT_NE(run.out.find(signedBy), std::string::npos) << run.out;
    // The build tree's installer does not know that key.
    fs::remove_all(Game());
    // The run above has updated the game. Without an old copy in its place, the next run would
    // also exit with 1, but for the version and not for the key.
    MakeGame();
    Result refused =
        RunProgram({kProgram, "-pkg", mPackage.string()}, Environment(), mScratch.Path());
    EXPECT_EQ(refused.exitStatus, 1) << refused.Text();
  }
}

struct Untrusted {
  const char* name;
  std::function<void(SignatureTest&)> change;  // after the package is signed
  std::string message;                         // standard error's first line, after the package
};

void PrintTo(const Untrusted& untrusted, std::ostream* out) {
  *out << untrusted.name;
}

// Built on SignatureTest so that a row's change can reach its public helpers, such as
// MakeStrangeKey.
class UntrustedPackageTest : public SignatureTest,
                             public ::testing::WithParamInterface<Untrusted> {};

TEST_P(UntrustedPackageTest, IsRefusedBeforeAnythingChanges) {
  SetUpScene();
  // Added before signing, so the manifest lists it and the row that deletes it has a listed file
  // to miss.
  AddPackageText("Welcome.txt", "Welcome.\n");
  Sign();
  mSignBeforeRun = false;
  GetParam().change(*this);
  Tree before = Snapshot(Game());
  Result run = Install();
  EXPECT_EQ(run.exitStatus, 1) << run.Text();
  std::string first = run.err.substr(0, run.err.find('\n'));
  std::string message = GetParam().message;
  size_t mark = message.find("$STRANGER");
  // 9 is the length of "$STRANGER". The ID is read only when the mark is there, because only that
  // row makes stranger.pub.
  if (mark != std::string::npos) message.replace(mark, 9, KeyIdOf(mScratch / "stranger.pub"));
  EXPECT_EQ(first, "The package " + mPackage.string() + " " + message) << run.err;
  // True when the message starts with these words. Rows that say "was refused" have only their
  // first line compared.
  if (GetParam().message.rfind("is not signed", 0) == 0) {
    EXPECT_EQ(run.err.substr(run.err.find('\n') + 1), kUntrustedAdvice);
  }
  ExpectGameUnchanged(before);
}

// Changes the first match only, and fails when there is none, so a row cannot go on with a package
// it has not altered.
void Replace(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = support::ReadFile(file);
  size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  support::WriteFile(file, text.replace(at, from.size(), to));
}

// Its first words are what the test looks for when it decides whether to compare the advice as
// well.
const char* kNotTrusted = "is not signed by a publisher this installer trusts: ";

const Untrusted kUntrusted[] = {
    {"Unsigned",
     [](SignatureTest& test) { fs::remove(test.mPackage / "Contents/Manifest.minisig"); },
     std::string(kNotTrusted) + "it is not signed."},
    {"SignedByAnUnknownKey", [](SignatureTest& test) { test.Sign(test.MakeStrangeKey()); },
     std::string(kNotTrusted) + "it is signed with the key $STRANGER, which is not among them."},
    {"ManifestChanged",
     [](SignatureTest& test) {
       fs::path manifest = test.mPackage / "Contents/Manifest";
       std::string text = support::ReadFile(manifest);
       // Any digit but '0' becomes '0', and '0' becomes '1', so the text differs every time and
       // stays a well-formed hash.
       text[0] = text[0] == '0' ? '1' : '0';
       support::WriteFile(manifest, text);
     },
     std::string(kNotTrusted) + "Manifest: its signature does not match it."},
    {"TrustedCommentChanged",
     [](SignatureTest& test) {
       // Puts a 1 in front of the timestamp. In a minisign file a second signature covers the
       // trusted comment, so the manifest's own signature still matches and the message blames the
       // comment.
       Replace(test.mPackage / "Contents/Manifest.minisig",
               "trusted comment: timestamp:", "trusted comment: timestamp:1");
     },
     std::string(kNotTrusted) + "Manifest: its signature's trusted comment was changed."},
    {"InfoPlistEdited",  // one more path to remove: a file of the game deleted
     [](SignatureTest& test) {
       // The result is still a well-formed list, so only its hash gives the change away.
       Replace(test.mPackage / "Contents/Info.plist",
               "<string>Contents/Resources/GameData/intro.mov",
               "<string>Contents/Resources/GameData/textures.pak</string><string>"
               "Contents/Resources/GameData/intro.mov");
     },
     std::string(kNotTrusted) + "Contents/Info.plist was changed after it was signed."},
    {"PayloadRepacked",  // a planted program, the bill of materials made again
     [](SignatureTest& test) {
       fs::path root = test.mScratch / "payload";
       support::WriteFile(root / "Contents/MacOS/Velmara", "#!/bin/sh\necho planted\n");
       std::string why;
       // Bill and archive are written together and agree with each other; it is the signed
       // manifest they no longer match. The message names the bill, though the archive has changed
       // too.
       ASSERT_TRUE(WritePayload(root.string(), test.mPackage.string(), &why)) << why;
     },
     std::string(kNotTrusted) + "Contents/Archive.bom was changed after it was signed."},
    {"PayloadBytesChangedUnderTheSameBill",  // found once the payload has been read
     [](SignatureTest& test) {
       fs::path root = test.mScratch / "payload";
       std::string bom = support::ReadFile(test.mPackage / "Contents/Archive.bom");
       for (const auto& item : fs::recursive_directory_iterator(root)) {
         // New times alter the archive's bytes but nothing the bill records. Links are passed over
         // because last_write_time follows them and would touch the target.
         if (!item.is_symlink()) fs::last_write_time(item.path(), fs::file_time_type{});
       }
       std::string why;
       ASSERT_TRUE(WritePayload(root.string(), test.mPackage.string(), &why)) << why;
       // If the bill differed, this row would only repeat the one before it, with the bill blamed
       // and not the archive.
       ASSERT_EQ(support::ReadFile(test.mPackage / "Contents/Archive.bom"), bom);
     },
     std::string(kNotTrusted) + "Contents/Archive.pax.gz was changed after it was signed."},
    {"FileAdded", [](SignatureTest& test) { test.AddPackageText("Extra.txt", "more\n"); },
     std::string(kNotTrusted) +
         "Contents/Resources/English.lproj/Extra.txt is not listed in its manifest."},
    {"ListedFileMissing",
     [](SignatureTest& test) {
       fs::remove(test.mPackage / "Contents/Resources/English.lproj/Welcome.txt");
     },
     std::string(kNotTrusted) +
         "Contents/Resources/English.lproj/Welcome.txt is listed in its manifest but missing."},
    {"InfoPlistIsALink",
     [](SignatureTest& test) {
       fs::path info = test.mPackage / "Contents/Info.plist";
       // The link still leads to the signed bytes, so the hash would match; the refusal is for the
       // link itself.
       fs::rename(info, test.mScratch / "Info.plist");
       fs::create_symlink(test.mScratch / "Info.plist", info);
     },
     "was refused: Contents/Info.plist is a symbolic link."},
    {"SignatureIsALink",
     [](SignatureTest& test) {
       fs::path signature = test.mPackage / "Contents/Manifest.minisig";
       fs::rename(signature, test.mScratch / "Manifest.minisig");
       fs::create_symlink(test.mScratch / "Manifest.minisig", signature);
     },
     "was refused: Contents/Manifest.minisig is a symbolic link."},
    {"ContentsIsALink",
     [](SignatureTest& test) {
       fs::rename(test.mPackage / "Contents", test.mScratch / "Contents");
       fs::create_directory_symlink(test.mScratch / "Contents", test.mPackage / "Contents");
     },
     "was refused: Contents is a symbolic link."},
    {"AFolderIsALink",
     [](SignatureTest& test) {
       // The file inside stays plain and unchanged; only the folder above it is a link, so
       // checking the files alone would not find it.
       fs::path english = test.mPackage / "Contents/Resources/English.lproj";
       fs::rename(english, test.mScratch / "English.lproj");
       fs::create_directory_symlink(test.mScratch / "English.lproj", english);
     },
     "was refused: Contents/Resources/English.lproj is a symbolic link."},
};

INSTANTIATE_TEST_SUITE_P(Installer, UntrustedPackageTest, ::testing::ValuesIn(kUntrusted),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace installer
