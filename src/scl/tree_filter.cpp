#include "scl/tree_filter.h"

#include <algorithm>
#include <limits>
#include <map>

#include "scl/model_walk.h"
#include "scl/scl_strings.h"

namespace UIEC_61850_Access {

using namespace UIEC_Client_Decode;

std::string Fold_Case(std::string_view text) {
  std::string folded(text);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

std::string Node_Text(const TIEC_Object& object, Node_Kind kind) {
  switch (kind) {
    case Node_Kind::Server:
      return static_cast<const TIEC_Device&>(object).Name();
    case Node_Kind::LDevice:
      return static_cast<const TIEC_LDevice&>(object).Name();
    case Node_Kind::LN: {
      const auto& ln = static_cast<const TIEC_LN&>(object);
      return ln.Prefix() + ln.lnClass() + ln.Inst();
    }
    case Node_Kind::DO:
      return static_cast<const TIEC_DO&>(object).Name();
    case Node_Kind::DA:
      return static_cast<const TIEC_DA&>(object).Name();
    case Node_Kind::DataSet:
      return static_cast<const TIEC_DataSet&>(object).Name();
  }
  return {};
}

uint16_t Tree_Index::FC_Id(const std::string& fc) {
  auto found = std::find(fcs_.begin(), fcs_.end(), fc);
  if (found != fcs_.end()) return static_cast<uint16_t>(found - fcs_.begin());
  // A file with more distinct constraints than this is not a real server; the rest share one.
  if (fcs_.size() == std::numeric_limits<uint16_t>::max())
    return static_cast<uint16_t>(fcs_.size() - 1);
  fcs_.push_back(fc);
  return static_cast<uint16_t>(fcs_.size() - 1);
}

void Tree_Index::Add(TIEC_Object* object, int32_t parent, Node_Kind kind, bool leaf, uint16_t fc,
                     std::initializer_list<std::string_view> part) {
  entries_.push_back({object, names_.size(), parent, kind, leaf, fc});
  const size_t from = names_.size();
  for (std::string_view piece : part) names_.append(piece);
  for (size_t i = from; i < names_.size(); ++i)
    if (names_[i] >= 'A' && names_[i] <= 'Z') names_[i] = static_cast<char>(names_[i] - 'A' + 'a');
}

namespace {

// The length of a logical node's part: "/", prefix, class and instance.
size_t LN_Part_Size(const TIEC_LN& ln) {
  return 1 + ln.Prefix().size() + ln.lnClass().size() + ln.Inst().size();
}

}  // namespace

// Counts the entries and the bytes of their parts, so that the index is allocated once at its
// size: a million-node index grown by doubling would hold up to twice its entries, and both
// copies while it grows.
struct Tree_Index::Counter : Model_Visitor {
  using Model_Visitor::Enter;
  explicit Counter(util::Progress* progress) : polls(progress, false) {}

  bool Enter(const TIEC_Device& device, size_t) { return Count(device.Name().size()); }
  bool Enter(const TIEC_LDevice& ld, size_t) { return Count(ld.Name().size()); }
  bool Enter(const TIEC_LN& ln, size_t) { return Count(LN_Part_Size(ln)); }
  bool Enter(const TIEC_DO& dobj, size_t) { return Count(1 + dobj.Name().size()); }
  bool Enter(const TIEC_DA& da, size_t) { return Count(1 + da.Name().size()); }
  bool Enter(const TIEC_DataSet& data_set, size_t) {
    Count(data_set.Reference().size());
    return false;
  }
  bool Count(size_t part_size) {
    polls.Step();
    ++entries;
    names += part_size;
    return true;
  }

  util::Progress_Steps polls;  // the cancel flag only: the nodes are counted as they are added
  size_t entries = 0;
  size_t names = 0;
};

// Adds each object of the walk with its parent's entry and its part of the reference.
struct Tree_Index::Builder : Model_Visitor {
  using Model_Visitor::Enter;

  Builder(Tree_Index& target, util::Progress* progress) : index(target), steps(progress) {}

  bool Enter(const TIEC_Device& device, size_t) {
    return Add(&device, Node_Kind::Server, {device.Name()});
  }
  bool Enter(const TIEC_LDevice& ld, size_t) { return Add(&ld, Node_Kind::LDevice, {ld.Name()}); }
  bool Enter(const TIEC_LN& ln, size_t) {
    return Add(&ln, Node_Kind::LN, {"/", ln.Prefix(), ln.lnClass(), ln.Inst()});
  }
  bool Enter(const TIEC_DO& dobj, size_t) { return Add(&dobj, Node_Kind::DO, {".", dobj.Name()}); }
  bool Enter(const TIEC_DA& da, size_t) {
    steps.Step();
    index.Add(const_cast<TIEC_DA*>(&da), parents.back(), Node_Kind::DA, da.List_DA.empty(),
              index.FC_Id(da.FC()), {".", da.Name()});
    parents.push_back(static_cast<int32_t>(index.entries_.size() - 1));
    return true;
  }
  bool Enter(const TIEC_DataSet& data_set, size_t) {
    steps.Step();
    index.Add(const_cast<TIEC_DataSet*>(&data_set), parents.back(), Node_Kind::DataSet, false, 0,
              {data_set.Reference()});
    return false;
  }
  template <typename T>
  void Leave(const T&) {
    parents.pop_back();
  }

  // Adds the entry of `object`, which then is the parent of what the walk enters next.
  bool Add(const TIEC_Object* object, Node_Kind kind,
           std::initializer_list<std::string_view> part) {
    steps.Step();
    index.Add(const_cast<TIEC_Object*>(object), parents.empty() ? -1 : parents.back(), kind, false,
              0, part);
    parents.push_back(static_cast<int32_t>(index.entries_.size() - 1));
    return true;
  }

  Tree_Index& index;
  util::Progress_Steps steps;
  std::vector<int32_t> parents;  // the entries the walk is inside
};

Tree_Index::Tree_Index(const TIEC_Device& device, util::Progress* progress) {
  util::Start(progress, scl_strings::Text_Indexing_Tree, 0);
  // Data types may nest deep: the walks keep their own stack.
  Counter counter(progress);
  Walk_Model(device, counter);
  counter.polls.Flush();
  entries_.reserve(counter.entries);
  names_.reserve(counter.names);
  Builder builder(*this, progress);
  Walk_Model(device, builder);
  builder.steps.Flush();
  // Attributes keep the index of their FC in the table sorted for the user.
  std::vector<std::string> sorted = fcs_;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::vector<uint16_t> renumber(fcs_.size());
  for (size_t i = 0; i < fcs_.size(); ++i)
    renumber[i] = static_cast<uint16_t>(std::lower_bound(sorted.begin(), sorted.end(), fcs_[i]) -
                                        sorted.begin());
  for (Entry& entry : entries_)
    if (entry.kind == Node_Kind::DA) entry.fc = renumber[entry.fc];
  fcs_ = std::move(sorted);
}

size_t Tree_Index::Heap_Bytes() const {
  // The FCs' own texts are two letters, inside their strings.
  return entries_.capacity() * sizeof(Entry) + names_.capacity() + 1 +
         fcs_.capacity() * sizeof(std::string);
}

Tree_Index::Result Tree_Index::Filter(std::string_view text, std::string_view fc,
                                      size_t max_matches) const {
  Result result;
  if ((text.empty() && fc.empty()) || entries_.empty()) return result;
  int wanted_fc = -1;  // -1: any
  if (!fc.empty()) {
    auto found = std::lower_bound(fcs_.begin(), fcs_.end(), fc);
    if (found == fcs_.end() || *found != fc) return result;  // no attribute has it
    wanted_fc = static_cast<int>(found - fcs_.begin());
  }
  const std::string needle = Fold_Case(text);
  // Per entry: shown as an ancestor, matches, its reference holds the text.
  enum : uint8_t { Ancestor = 1, Match = 2, Has_Text = 4 };
  std::vector<uint8_t> mark(entries_.size(), 0);
  auto passes_fc = [&](const Entry& entry) {
    if (entry.kind == Node_Kind::DA && entry.leaf) return wanted_fc < 0 || entry.fc == wanted_fc;
    return !needle.empty();  // without a text only the leaf attributes of the FC match
  };
  auto take = [&](size_t i) {
    ++result.matches;
    if (result.matches > max_matches) {
      result.truncated = true;
      return;
    }
    mark[i] |= Match;
    for (int32_t p = entries_[i].parent; p >= 0 && (mark[static_cast<size_t>(p)] & ~Has_Text) == 0;
         p = entries_[static_cast<size_t>(p)].parent)
      mark[static_cast<size_t>(p)] |= Ancestor;
  };
  if (needle.empty()) {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (passes_fc(entries_[i])) take(i);
  } else {
    // A node's reference holds the text when its parent's does. Otherwise the text is followed
    // through the node's part from where the parent's reference left it: how much of the text's
    // start the parent's reference ends with (its state), which the part's bytes extend or cut
    // back as in a Knuth-Morris-Pratt search. Following one part costs its length and at most
    // the text's length, however deep the node. A data set's part is its whole reference, and
    // nothing lies below a data set.
    const size_t n = needle.size();
    // back[k]: the longest start of the text shorter than k + 1 bytes that ends its first k + 1.
    std::vector<size_t> back(n, 0);
    for (size_t k = 1, state = 0; k < n; ++k) {
      while (state > 0 && needle[k] != needle[state]) state = back[state - 1];
      if (needle[k] == needle[state]) ++state;
      back[k] = state;
    }
    // The nodes the pass is inside whose references do not hold the text, with their states.
    struct Open {
      size_t entry;
      size_t state;
    };
    std::vector<Open> open;
    const std::string_view names(names_);
    for (size_t i = 0; i < entries_.size(); ++i) {
      const Entry& entry = entries_[i];
      const size_t to = i + 1 < entries_.size() ? entries_[i + 1].part_from : names.size();
      const std::string_view part = names.substr(entry.part_from, to - entry.part_from);
      bool has_text = false;
      if (entry.kind == Node_Kind::DataSet) {
        has_text = part.find(needle) != std::string_view::npos;
      } else if (entry.parent >= 0 && (mark[static_cast<size_t>(entry.parent)] & Has_Text)) {
        has_text = true;
      } else {
        // The parent does not hold the text, so it is open (the server has no parent).
        while (!open.empty() && open.back().entry != static_cast<size_t>(entry.parent))
          open.pop_back();
        size_t state = open.empty() ? 0 : open.back().state;
        for (const char c : part) {
          while (state > 0 && needle[state] != c) state = back[state - 1];
          if (needle[state] == c && ++state == n) {
            has_text = true;
            break;
          }
        }
        if (!has_text) open.push_back({i, state});
      }
      if (!has_text) continue;
      mark[i] |= Has_Text;
      if (passes_fc(entry)) take(i);
    }
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    if ((mark[i] & ~Has_Text) == 0) continue;
    result.shown.push_back(static_cast<int32_t>(i));
    result.matched.push_back((mark[i] & Match) != 0);
  }
  return result;
}

}  // namespace UIEC_61850_Access
