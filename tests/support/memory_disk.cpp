// The in-memory Disk: a flat map from folded full paths to entries, with
// the backends' rules applied on every call.
#include "support/memory_disk.h"

#include <algorithm>
#include <stdexcept>

#include "platform/name_matching.h"

namespace testing_support {
namespace {

using platform::Entry;
using platform::EntryKind;
using platform::Status;

// The POSIX backend's reasons, as strerror gives them on Linux.
constexpr const char* kNoSuchFile = "No such file or directory";
constexpr const char* kNotADirectory = "Not a directory";
constexpr const char* kIsADirectory = "Is a directory";
constexpr const char* kPermissionDenied = "Permission denied";
// The reason given when a device or other entry that is neither a file nor a folder is read,
// replaced or copied over.
constexpr const char* kNotARegularFile = "Not a regular file";

// The failures, of the kinds the POSIX backend gives for them. Every reason
// of a missing folder on the way (MissingFolder) is one of a path not found.
Status NotFound(const std::string& reason) {
  return Status::Failure(platform::FailureKind::kNotFound, reason);
}
Status NotAFile(const char* reason) {
  return Status::Failure(platform::FailureKind::kNotAFile, reason);
}
Status AccessDenied() {
  return Status::Failure(platform::FailureKind::kAccessDenied,
                         kPermissionDenied);
}

// The components of `path` as spelled, "." and ".." steps taken.
std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> components;
  std::size_t begin = 0;
  // "<=" lets the part after the last separator be taken too; for example "a\\b/../c" gives {"a",
  // "c"}, a ".." at the top is dropped, so "..\\x" gives {"x"}, and empty parts from doubled or
  // trailing separators are skipped.
  while (begin <= path.size()) {
    std::size_t end = path.find_first_of("\\/", begin);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(begin, end - begin);
    if (part == "..") {
      if (!components.empty()) components.pop_back();
    } else if (!part.empty() && part != ".") {
      components.emplace_back(part);
    }
    // After the last part, begin passes size(), which ends the loop.
    begin = end + 1;
  }
  return components;
}

// The folded key of the first `count` components.
std::string KeyOf(const std::vector<std::string>& components,
                  std::size_t count) {
  // Each component is folded and the parts are joined with "\\", so "Game\\Tolvex" and
  // "game/tolvex" give the same key; a count of 0 gives "", the root's key.
  std::string key;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) key += '\\';
    key += platform::FoldedName(components[i]);
  }
  return key;
}

bool IsWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

void SortNtfs(std::vector<Entry>& entries) {
  platform::SortInNtfsOrder(entries);
}

}  // namespace

MemoryDisk::MemoryDisk() {
  // The root is the empty key, a folder from the start and already in durable_, so no power cut
  // can lose it.
  nodes_[""].kind = EntryKind::kFolder;
  durable_ = nodes_;
}

MemoryDisk::Resolved MemoryDisk::Resolve(std::string_view path) {
  // No lookup is made, so the key of a path that does not exist is formed all the same; for an
  // empty path, or one of only "." steps, name and parentKey stay empty.
  Resolved resolved;
  resolved.components = Components(path);
  const std::size_t count = resolved.components.size();
  resolved.key = KeyOf(resolved.components, count);
  if (count > 0) {
    resolved.name = resolved.components.back();
    // A one-component path has parentKey "", the root.
    resolved.parentKey = KeyOf(resolved.components, count - 1);
  }
  return resolved;
}

const MemoryDisk::Node* MemoryDisk::Find(const std::string& key) const {
  auto it = nodes_.find(key);
  return it == nodes_.end() ? nullptr : &it->second;
}

MemoryDisk::Node* MemoryDisk::Find(const std::string& key) {
  auto it = nodes_.find(key);
  return it == nodes_.end() ? nullptr : &it->second;
}

// Walks down to `folderKey` as a path lookup does: the first component
// missing gives "No such file or directory", the first that is no folder
// "Not a directory".
std::string MemoryDisk::MissingFolder(const Resolved& at) const {
  // For a parent "a\\b" the walk looks up "a" and then "a\\b"; for a parent at the root, folderKey
  // is "" and the single lookup finds the root itself.
  const std::string& folderKey = at.parentKey;
  std::size_t end = 0;
  for (;;) {
    end = folderKey.find('\\', end);
    const std::string prefix =
        end == std::string::npos ? folderKey : folderKey.substr(0, end);
    const Node* node = Find(prefix);
    if (!node) return kNoSuchFile;
    // A file on the way counts as the path lookup's ENOTDIR.
    if (node->kind != EntryKind::kFolder) return kNotADirectory;
    // "" means every folder on the way is there, leaving the caller to decide between a missing
    // target and success.
    if (end == std::string::npos) return "";
    ++end;
  }
}

MemoryDisk::Node& MemoryDisk::Put(const Resolved& at, EntryKind kind) {
  Node& node = nodes_[at.key];
  // The reset drops the bytes, the read-only flag and everything else an earlier node at this key
  // held, so a path made again is a new entry.
  node = Node{};
  node.kind = kind;
  node.name = at.name;
  // id and version take the same tick; Write later moves only version, while PutFile also gives a
  // new id.
  node.id = ++clock_;
  node.version = clock_;
  return node;
}

void MemoryDisk::Write(Node& node, std::string bytes) {
  node.kind = EntryKind::kFile;
  node.bytes = std::move(bytes);
  // Each write moves version on, so a node written again no longer matches what it was before.
  node.version = ++clock_;
}

std::vector<std::string> MemoryDisk::ChildKeys(
    const std::string& folderKey) const {
  // The map is sorted, so every key below a folder follows lower_bound in one run; only keys with
  // no further "\\" are direct children, so folder "a" yields "a\\b" but not "a\\b\\c", and the
  // trailing "\\" keeps "ab" out. For the root the prefix is "" and the root's own key is skipped
  // as an empty rest.
  const std::string prefix = folderKey.empty() ? "" : folderKey + "\\";
  std::vector<std::string> keys;
  for (auto it = nodes_.lower_bound(prefix);
       it != nodes_.end() && it->first.starts_with(prefix); ++it) {
    const std::string_view rest =
        std::string_view(it->first).substr(prefix.size());
    if (!rest.empty() && rest.find('\\') == std::string_view::npos)
      keys.push_back(it->first);
  }
  return keys;
}

std::string MemoryDisk::SpelledPath(const std::string& key) const {
  std::string path;
  std::size_t end = 0;
  for (;;) {
    end = key.find('\\', end);
    // Each prefix of the key gives its node's name as it was spelled when made; a prefix with no
    // node shows as "?".
    const Node* node =
        Find(end == std::string::npos ? key : key.substr(0, end));
    if (!path.empty()) path += '\\';
    path += node ? node->name : "?";
    if (end == std::string::npos) return path;
    ++end;
  }
}

// ---- The Disk -------------------------------------------------------------

std::vector<Entry> MemoryDisk::List(std::string_view pattern) {
  std::vector<Entry> entries;
  // A pattern with no separator lists in the root.
  const std::size_t separator = pattern.find_last_of("\\/");
  const std::string_view folderPart = separator == std::string_view::npos
                                          ? std::string_view()
                                          : pattern.substr(0, separator);
  const std::string_view last = separator == std::string_view::npos
                                    ? pattern
                                    : pattern.substr(separator + 1);
  const Node* folder = Find(Resolve(folderPart).key);
  const bool inFolder = folder && folder->kind == EntryKind::kFolder;
  // "." and ".." are given only for those exact names, and only when the folder holding them
  // exists.
  if (last == "." || last == "..") {
    if (inFolder) entries.push_back({std::string(last), EntryKind::kFolder});
    return entries;
  }
  // A name without "*" or "?" is a lookup of that one path, a file or a folder; the root itself,
  // with its empty key, is never listed this way.
  if (!IsWildcard(last)) {
    const Resolved resolved = Resolve(pattern);
    const Node* node = Find(resolved.key);
    if (node && !resolved.key.empty())
      entries.push_back({node->name, node->kind});
    return entries;
  }
  // A wildcard in a missing folder, or under a file, lists nothing rather than failing.
  if (!inFolder) return entries;
  // The dots go in before the children, but SortNtfs then orders the whole list; "*" matches both.
  for (const char* dots : {".", ".."})
    if (platform::WildcardMatch(last, dots))
      entries.push_back({dots, EntryKind::kFolder});
  for (const std::string& key : ChildKeys(Resolve(folderPart).key)) {
    const Node& node = nodes_.at(key);
    // The pattern is matched against each name as spelled.
    if (platform::WildcardMatch(last, node.name))
      entries.push_back({node.name, node.kind});
  }
  SortNtfs(entries);
  return entries;
}

bool MemoryDisk::Exists(std::string_view path) {
  // ReadKey means a path written in the current batch is seen through its temporary.
  return Find(ReadKey(path)) != nullptr;
}

bool MemoryDisk::CanRead(std::string_view path) {
  const Node* node = Find(ReadKey(path));
  return node && node->kind == EntryKind::kFile;
}

Status MemoryDisk::Read(std::string_view path, std::string& bytes,
                        platform::FileStamp* stamp) {
  const Resolved at = Resolve(path);
  const Node* node = Find(ReadKey(path));
  if (!node) {
    // The deepest cause is reported: a missing or non-folder parent gives its own reason, and only
    // when every folder is there does the file itself count as missing.
    const std::string reason = MissingFolder(at);
    return NotFound(reason.empty() ? kNoSuchFile : reason);
  }
  if (node->kind == EntryKind::kFolder) return NotAFile(kIsADirectory);
  if (node->kind == EntryKind::kOther) return NotAFile(kNotARegularFile);
  bytes = node->bytes;
  // The stamp is optional; a null pointer skips it.
  if (stamp) *stamp = StampOf(*node);
  return Status();
}

bool MemoryDisk::Stamp(std::string_view path, platform::FileStamp& stamp) {
  const Node* node = Find(ReadKey(path));
  if (!node || node->kind != EntryKind::kFile) return false;
  stamp = StampOf(*node);
  return true;
}

// `current` spares a real disk a read; here the file is compared in memory.
Status MemoryDisk::Replace(std::string_view path, std::string_view bytes,
                           const std::string* /*current*/,
                           const platform::FileStamp* currentStamp) {
  const Resolved at = Resolve(path);
  // A non-null `earlier` means this target was already written in the current batch.
  const StagedFile* earlier = StagedFor(at.key);
  if (Node* node = Find(at.key)) {
    // Staged, a target that cannot be replaced is refused by the commit,
    // even when it holds these bytes already.
    const bool refused = node->kind == EntryKind::kFolder || node->readOnly;
    // Outside a batch a folder or a read-only target fails at once; in a batch the failure waits
    // for the commit.
    if (refused && !Staging()) return Refusal(*node);
    // Equal bytes already in place write nothing and leave version as it is; not when the batch
    // has staged other bytes here, since those would replace them at the commit.
    if (!refused && !earlier && node->kind == EntryKind::kFile &&
        node->bytes == bytes)
      return Status();
  } else if (std::string reason = MissingFolder(at); !reason.empty()) {
    // An absent target can be made only when every folder on the way exists.
    return NotFound(reason);
  }
  // Compared with what the batch will put there.
  if (earlier && nodes_.at(earlier->temporary).bytes == bytes) return Status();
  return PutFile(path, at, std::string(bytes), false, currentStamp);
}

Status MemoryDisk::Refusal(const Node& node) {
  if (node.kind == EntryKind::kFolder) return NotAFile(kIsADirectory);
  if (node.kind == EntryKind::kOther) return NotAFile(kNotARegularFile);
  if (node.readOnly) return AccessDenied();
  return Status();
}

// `read` spares a real disk a read; here the source is read in memory.
Status MemoryDisk::Copy(std::string_view source, std::string_view destination,
                        const std::string* /*read*/) {
  std::string bytes;
  if (Status read = Read(source, bytes); !read.ok()) return read;
  // The Read above succeeded, so a node is there; through ReadKey it is the staged temporary when
  // the source was written in this batch.
  const bool sourceReadOnly = Find(ReadKey(source))->readOnly;
  const Resolved at = Resolve(destination);
  if (Node* node = Find(at.key)) {
    // The same refusal as in Replace: at once outside a batch, at the commit in one.
    if ((node->kind == EntryKind::kFolder || node->readOnly) && !Staging())
      return Refusal(*node);
  } else if (std::string reason = MissingFolder(at); !reason.empty()) {
    return NotFound(reason);
  }
  // A new copy takes the source's permissions, read-only included.
  return PutFile(destination, at, std::move(bytes), sourceReadOnly);
}

Status MemoryDisk::PutFile(std::string_view spelled, const Resolved& at,
                           std::string bytes, bool readOnly,
                           const platform::FileStamp* currentStamp) {
  if (Staging()) {
    // A temporary beside the target, renamed over it at the commit.
    Resolved temporary = at;
    // clock_ + 1 is the id Put is about to give, so every temporary has its own name: with clock_
    // at 41 it is "~tolvex-42.tmp".
    temporary.name = "~tolvex-" + std::to_string(clock_ + 1) + ".tmp";
    temporary.components.back() = temporary.name;
    // Folded like every other key, so a lookup of the temporary's name finds it.
    temporary.key = (at.parentKey.empty() ? "" : at.parentKey + "\\") +
                    platform::FoldedName(temporary.name);
    Node& node = Put(temporary, EntryKind::kFile);
    node.readOnly = readOnly;
    Write(node, std::move(bytes));
    StagedFile file{std::string(spelled), std::string(spelled), temporary.key};
    // The stamp the caller read goes with the staged file; with none given, stamped stays false.
    if (currentStamp) {
      file.stamped = true;
      file.read = *currentStamp;
    }
    Stage(std::move(file), at.key);
    Step();
    return Status();
  }
  // A new file renamed over the old one, as the backends do; flushed before
  // the rename unless the disk models writes that flush nothing.
  Node* node = Find(at.key);
  // An existing node keeps its spelling and read-only flag; only a new one takes readOnly from the
  // caller.
  if (!node) {
    node = &Put(at, EntryKind::kFile);
    node->readOnly = readOnly;
  }
  // A new id stands for a new file renamed over the old one: flushed_ is keyed by id, so bytes
  // flushed for the old file no longer count for this one.
  node->id = ++clock_;
  Write(*node, std::move(bytes));
  // Under kBarriers the bytes count as flushed before the rename; an empty file needs no entry,
  // since a file with none comes back empty after a cut anyway.
  if (flushing_ == Flushing::kBarriers && !node->bytes.empty()) {
    ++flushCalls_;
    flushed_[node->id] = node->bytes;
  }
  Step();
  return Status();
}

Status MemoryDisk::CanReplace(const StagedFile& staged,
                              platform::FileStamp& now) {
  // Cleared first, so a target that does not exist leaves an empty stamp.
  now = {};
  const Resolved at = Resolve(staged.target);
  if (const Node* node = Find(at.key)) {
    if (Status s = Refusal(*node); !s.ok()) return s;
    now = StampOf(*node);
    return Status();
  }
  if (std::string reason = MissingFolder(at); !reason.empty())
    return NotFound(reason);
  // A missing target in a folder that exists passes: the rename will create it.
  return Status();
}

Status MemoryDisk::ReadTarget(const StagedFile& staged, std::string& bytes) {
  const Node* node = Find(Resolve(staged.target).key);
  if (!node) return NotFound(kNoSuchFile);
  // A read-only target can still be read; a folder or another kind cannot.
  if (Status s = Refusal(*node); !s.ok() && !node->readOnly) return s;
  bytes = node->bytes;
  return Status();
}

// The target is kept as the write spelled it, and resolved again here.
Status MemoryDisk::MoveIntoPlace(const StagedFile& staged) {
  const Resolved at = Resolve(staged.target);
  auto moved = nodes_.find(staged.temporary);
  // A temporary already removed, by RemoveTemporary for one, gives not found.
  if (moved == nodes_.end()) return NotFound(kNoSuchFile);
  if (std::string reason = MissingFolder(at); !reason.empty())
    return NotFound(reason);
  Node file = std::move(moved->second);
  nodes_.erase(moved);
  if (Node* node = Find(at.key)) {
    // A folder at the target is refused here as at any rename.
    if (node->kind == EntryKind::kFolder) return NotAFile(kIsADirectory);
    file.name = node->name;  // the name keeps its spelling
    *node = std::move(file);
  } else {
    file.name = at.name;
    nodes_[at.key] = std::move(file);
  }
  // Only the latest rename is remembered, for a kLastRenameOnly cut; Sync clears it.
  lastRename_ = LastRename{staged.temporary, at.key, at.parentKey};
  Step();
  return Status();
}

Status MemoryDisk::Remove(std::string_view path) {
  const Resolved at = Resolve(path);
  const Node* node = Find(at.key);
  if (!node) {
    const std::string reason = MissingFolder(at);
    return NotFound(reason.empty() ? kNoSuchFile : reason);
  }
  if (node->kind == EntryKind::kFolder)
    return NotAFile(kPermissionDenied);  // refused as the backends refuse it
  // Folders never reach this point, so erasing the one key leaves nothing below it behind.
  nodes_.erase(at.key);
  Step();
  return Status();
}

Status MemoryDisk::MakeFolder(std::string_view path) {
  const Resolved at = Resolve(path);
  // An entry already at the path, whatever its kind, counts as success with nothing changed.
  if (Find(at.key)) return Status();
  if (std::string reason = MissingFolder(at); !reason.empty())
    return NotFound(reason);
  Put(at, EntryKind::kFolder);
  Step();
  return Status();
}

Status MemoryDisk::Follow(std::string_view path, bool wholePath,
                          platform::Destination& where) {
  where = {};
  // The real destination is the folded key; with wholePath false it stays empty.
  if (wholePath) where.real = Resolve(path).key;
  return Status();
}

// ---- Batches and power cuts -----------------------------------------------

std::string MemoryDisk::ReadKey(std::string_view path) const {
  if (const StagedFile* staged = StagedAt(path)) return staged->temporary;
  return Resolve(path).key;
}

Status MemoryDisk::MakeTemporariesDurable(std::span<StagedFile* const>,
                                          std::size_t&) {
  // Both durability steps come down to one Barrier, which makes the whole tree durable, not only
  // the files in the span, and leaves the count untouched.
  Barrier();
  Step();
  return Status();
}

Status MemoryDisk::MakeRenamesDurable(std::span<StagedFile* const>) {
  Barrier();
  Step();
  return Status();
}

void MemoryDisk::RemoveTemporary(const StagedFile& file) noexcept {
  // Erasing a key that is gone does nothing, so this may run more than once.
  nodes_.erase(file.temporary);
}

void MemoryDisk::Barrier() {
  // Only Barrier counts a flush call; Sync alone, as AfterPowerCut uses it, does not.
  ++flushCalls_;
  Sync();
}

void MemoryDisk::Sync() {
  lastRename_.reset();
  // Everything now in the tree becomes what a cut keeps, and each file's bytes count as flushed
  // under its id.
  durable_ = nodes_;
  for (const auto& [key, node] : nodes_)
    if (node.kind == EntryKind::kFile) flushed_[node.id] = node.bytes;
}

MemoryDisk MemoryDisk::AfterPowerCut(PowerCut cut) const {
  MemoryDisk after;
  // The clock carries over, so ids and temporary names on the new disk keep rising past the old
  // ones.
  after.clock_ = clock_;
  if (cut == PowerCut::kAllLost) {
    // kAllLost keeps only what the last Sync made durable.
    after.nodes_ = durable_;
  } else if (cut == PowerCut::kLastRenameOnly) {
    after.nodes_ = durable_;
    // The rename, when its folder is there to hold it.
    const auto renamed =
        lastRename_ ? nodes_.find(lastRename_->target) : nodes_.end();
    // The rename survives only when its folder did: the root always does, but a folder made since
    // the last Sync did not, and then the rename is lost with it.
    if (renamed != nodes_.end() && (lastRename_->folder.empty() ||
                                    after.nodes_.count(lastRename_->folder))) {
      Node file = renamed->second;
      auto flushed = flushed_.find(file.id);
      // A file never flushed comes back empty: the rename reached the disk but its data did not.
      file.bytes = flushed == flushed_.end() ? std::string() : flushed->second;
      after.nodes_.erase(lastRename_->temporary);
      after.nodes_[lastRename_->target] = std::move(file);
    }
  } else {
    // Every change to the tree survives, but each file keeps only its flushed bytes, empty when it
    // never had any.
    after.nodes_ = nodes_;
    for (auto& [key, node] : after.nodes_) {
      if (node.kind != EntryKind::kFile) continue;
      auto flushed = flushed_.find(node.id);
      node.bytes = flushed == flushed_.end() ? std::string() : flushed->second;
    }
  }
  // What survived is made durable on the new disk, so a second cut on it loses nothing more.
  after.Sync();
  return after;
}

// ---- Setting up and looking -----------------------------------------------

void MemoryDisk::MakeFolders(const std::vector<std::string>& components,
                             std::size_t count) {
  // Starting at 1 makes each prefix from the first component down to `count`; a count of 0 makes
  // nothing.
  for (std::size_t i = 1; i <= count; ++i) {
    const std::string key = KeyOf(components, i);
    if (const Node* node = Find(key)) {
      if (node->kind != EntryKind::kFolder)
        throw std::invalid_argument("not a folder: " + SpelledPath(key));
      continue;
    }
    // Setting up runs no Step and bypasses the program's checks; it makes the disk a test starts
    // from.
    Put({components, key, components[i - 1], KeyOf(components, i - 1)},
        EntryKind::kFolder);
  }
}

void MemoryDisk::MakeFolders(std::string_view path) {
  const Resolved at = Resolve(path);
  MakeFolders(at.components, at.components.size());
}

void MemoryDisk::WriteFile(std::string_view path, std::string_view bytes) {
  const Resolved at = Resolve(path);
  // An empty key means the path names the root, or nothing at all.
  if (at.key.empty()) throw std::invalid_argument("no file name");
  // The key is not empty, so there is at least one component and size() - 1 cannot wrap.
  MakeFolders(at.components, at.components.size() - 1);
  Node* node = Find(at.key);
  if (node && node->kind == EntryKind::kFolder)
    throw std::invalid_argument("a folder: " + std::string(path));
  // An existing file is written over in place, keeping its id and read-only flag; an existing
  // device becomes a file through Write.
  if (!node) node = &Put(at, EntryKind::kFile);
  Write(*node, std::string(bytes));
}

void MemoryDisk::MakeDevice(std::string_view path) {
  const Resolved at = Resolve(path);
  if (at.key.empty()) throw std::invalid_argument("no device name");
  MakeFolders(at.components, at.components.size() - 1);
  Put(at, EntryKind::kOther);
}

void MemoryDisk::SetReadOnly(std::string_view path, bool readOnly) {
  Node* node = Find(Resolve(path).key);
  if (!node || node->kind != EntryKind::kFile)
    throw std::invalid_argument("no file: " + std::string(path));
  node->readOnly = readOnly;
}

void MemoryDisk::Erase(std::string_view path) {
  const std::string key = Resolve(path).key;
  if (key.empty()) throw std::invalid_argument("the root stays");
  // The "\\" keeps "a" from taking "ab" and what lies below it.
  const std::string below = key + "\\";
  nodes_.erase(key);
  for (auto it = nodes_.lower_bound(below);
       it != nodes_.end() && it->first.starts_with(below);)
    it = nodes_.erase(it);
}

std::string MemoryDisk::FileText(std::string_view path) const {
  const Node* node = Find(Resolve(path).key);
  // A missing file and an empty one both give "", so FileExists tells them apart.
  return node && node->kind == EntryKind::kFile ? node->bytes : std::string();
}

bool MemoryDisk::FileExists(std::string_view path) const {
  const Node* node = Find(Resolve(path).key);
  return node && node->kind == EntryKind::kFile;
}

bool MemoryDisk::FolderExists(std::string_view path) const {
  const Node* node = Find(Resolve(path).key);
  return node && node->kind == EntryKind::kFolder;
}

std::vector<MemoryDisk::Item> MemoryDisk::Everything() const {
  std::vector<Item> items;
  // A depth-first walk, the lambda passing itself to recurse: each folder's children in NTFS
  // order, each folder followed at once by its contents.
  auto visit = [&](auto& self, const std::string& folderKey) -> void {
    std::vector<std::string> keys = ChildKeys(folderKey);
    std::sort(keys.begin(), keys.end(),
              [&](const std::string& a, const std::string& b) {
                return platform::NtfsLess(nodes_.at(a).name, nodes_.at(b).name);
              });
    for (const std::string& key : keys) {
      const Node& node = nodes_.at(key);
      items.push_back({SpelledPath(key), node.kind, node.bytes, node.readOnly});
      if (node.kind == EntryKind::kFolder) self(self, key);
    }
  };
  visit(visit, "");
  return items;
}

std::vector<std::string> MemoryDisk::Names(std::string_view folder) const {
  std::vector<std::string> names;
  const std::string key = Resolve(folder).key;
  const Node* node = Find(key);
  // A missing folder, or a path naming a file, gives an empty list rather than a failure.
  if (!node || node->kind != EntryKind::kFolder) return names;
  for (const std::string& child : ChildKeys(key))
    names.push_back(nodes_.at(child).name);
  // NTFS order, unlike the byte order of FilesIn.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) {
              return platform::NtfsLess(a, b);
            });
  return names;
}

}  // namespace testing_support
