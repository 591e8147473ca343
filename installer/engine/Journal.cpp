// Writing and reading the journal of an install.
#include "Journal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "BillOfMaterials.h"
#include "FileAccess.h"
#include "PayloadPath.h"

namespace {

// Turns a Journal into lines of text and back. WriteJournal builds the whole text in memory before
// one atomic write. ReadJournal takes the lines in the same fixed order and gives up at the first
// one that does not fit, so on false the caller's Journal may be partly filled. Both use the word
// tables below, and paths are decoded only after a line is split at its spaces.
constexpr const char* kHeader = "installing 2";
constexpr const char* kOldHeader = "installing 1";

// Indexed by the value of Journal::State, as kKinds is by CommitOp::Kind, so the order must follow
// the enums. Swapping two words would still compile but change what journals already on disk mean.
const char* const kStates[] = {"prepared", "committed", "removing"};
const char* const kKinds[] = {"aside", "folder", "move", "mode"};

// Only digits reach strtoull, so the signs and spaces it would accept are refused. The largest
// 64-bit value, 18446744073709551615, has 20 digits. On false, *value is untouched.
bool ParseNumber(std::string_view text, unsigned long long* value, int base = 10) {
  if (text.empty() || text.size() > 20) return false;
  for (char c : text) {
    if (c < '0' || c > (base == 8 ? '7' : '9')) return false;
  }
  *value = std::strtoull(std::string(text).c_str(), nullptr, base);
  return true;
}

bool ParseIdentity(std::string_view device, std::string_view inode, Journal* journal) {
  unsigned long long d = 0, i = 0;
  if (!ParseNumber(device, &d) || !ParseNumber(inode, &i)) return false;
  journal->device = static_cast<dev_t>(d);
  journal->inode = static_cast<ino_t>(i);
  return true;
}

bool ParsePath(std::string_view text, std::string* path) {
  return PercentDecode(text, path) && IsSafePayloadPath(*path);
}

bool ParseOp(const std::vector<std::string_view>& words, CommitOp* op) {
  int kind = -1;
  for (int k = 0; k < 4; ++k) {
    if (words[0] == kKinds[k]) kind = k;
  }
  // An unknown word leaves -1 here; the default case then answers false and ReadJournal drops the
  // operation.
  op->kind = static_cast<CommitOp::Kind>(kind);
  unsigned long long number = 0;
  switch (kind) {
    case CommitOp::kAside:
    case CommitOp::kMove:
      op->name = std::string(words.size() == 3 ? words[1] : "");
      // The name stays text but must be a decimal number, so no slash or dot can get into it.
      return words.size() == 3 && ParseNumber(words[1], &number) && ParsePath(words[2], &op->path);
    case CommitOp::kFolder:
      return words.size() == 2 && ParsePath(words[1], &op->path);
    case CommitOp::kMode:
      // Read as octal: "0755" gives 493, and "0789" is refused for its 8.
      if (words.size() != 3 || !ParseNumber(words[1], &number, 8) || number > 07777) return false;
      op->mode = static_cast<mode_t>(number);
      return words[2] == "." || ParsePath(words[2], &op->path);
    default:
      return false;
  }
}

}  // namespace

int WriteJournal(int work, const Journal& journal, bool durable) {
  std::string text = std::string(kHeader) + "\nmethod " +
                     (journal.method == Journal::Method::kExchange ? "exchange" : "files") +
                     "\nstate " + kStates[static_cast<int>(journal.state)] + "\n";
  if (journal.method == Journal::Method::kExchange) {
    text += "tree " + std::to_string(static_cast<unsigned long long>(journal.device)) + " " +
            std::to_string(static_cast<unsigned long long>(journal.inode)) + "\n";
  }
  text += "receipt " + (journal.receipt.empty() ? "-" : PercentEncode(journal.receipt)) + "\n";
  for (const CommitOp& op : journal.ops) {
    text += kKinds[op.kind];
    if (op.kind == CommitOp::kAside || op.kind == CommitOp::kMove) text += " " + op.name;
    // The reader refuses modes above 07777, so op.mode must hold permission bits only: 040755,
    // with a folder's type bits, would be written but not read back.
    if (op.kind == CommitOp::kMode) {
      char mode[8];
      snprintf(mode, sizeof mode, " %04o", static_cast<unsigned>(op.mode));
      text += mode;
    }
    text += " " + (op.path.empty() ? std::string(".") : PercentEncode(op.path)) + "\n";
  }
  if (int error = WriteFileAtomically(work, kJournalName, text, 0600, durable)) return error;
  // Flushing a file does not flush the folder entry that names it, so a durable write needs this
  // second fsync.
  return !durable || fsync(work) == 0 ? 0 : errno;
}

bool ReadJournal(int work, Journal* journal) {
  std::string text;
  if (ReadRegularFile(work, kJournalName, kBillOfMaterialsMaxBytes, &text, 1) != 0) return false;
  if (text.empty() || text.back() != '\n') return false;
  text.pop_back();
  std::vector<std::string_view> lines = SplitText(text, '\n');
  *journal = Journal();
  // The older form has just two lines; method, state and receipt keep the defaults set above.
  if (lines[0] == kOldHeader) {
    std::vector<std::string_view> identity =
        lines.size() == 2 ? SplitText(lines[1], ' ') : std::vector<std::string_view>();
    return identity.size() == 2 && ParseIdentity(identity[0], identity[1], journal);
  }
  if (lines[0] != kHeader || lines.size() < 4) return false;
  bool exchange = lines[1] == "method exchange";
  if (!exchange && lines[1] != "method files") return false;
  journal->method = exchange ? Journal::Method::kExchange : Journal::Method::kFiles;
  int state = -1;
  for (int s = 0; s < 3; ++s) {
    if (lines[2] == std::string("state ") + kStates[s]) state = s;
  }
  if (state < 0) return false;
  journal->state = static_cast<Journal::State>(state);
  size_t next = 3;
  if (exchange) {
    std::vector<std::string_view> tree = SplitText(lines[next++], ' ');
    if (tree.size() != 3 || tree[0] != "tree" || !ParseIdentity(tree[1], tree[2], journal)) {
      return false;
    }
  }
  // The test for four lines is enough only without a tree line. An exchange of exactly four lines
  // arrives here with next at 4 and no receipt line to read.
  if (next >= lines.size()) return false;
  std::vector<std::string_view> receipt = SplitText(lines[next++], ' ');
  if (receipt.size() != 2 || receipt[0] != "receipt") return false;
  // A named receipt must be an absolute path, so "-" cannot be mistaken for one.
  if (receipt[1] != "-" && (!PercentDecode(receipt[1], &journal->receipt) ||
                            journal->receipt.empty() || journal->receipt[0] != '/')) {
    return false;
  }
  for (; next < lines.size(); ++next) {
    CommitOp op;
    if (!ParseOp(SplitText(lines[next], ' '), &op)) return false;
    journal->ops.push_back(op);
  }
  return true;
}
