// The filter of the access editor's tree: which nodes of one server's tree to show for a search
// text and a functional constraint. The server's nodes are indexed once, in the tree's order,
// each with its own part of the reference folded to lower case, so that each keystroke is one
// pass over flat memory however large the server. A node's reference is its parent's followed
// by its part, so the index keeps each node's name once rather than every reference whole: a
// node takes an entry of 24 bytes and its part, however deep it lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "scl/scl_model.h"
#include "util/progress.h"

namespace UIEC_61850_Access {

using UIEC_Client_Decode::TIEC_Object;

// The kinds of tree node, numbered as the tree's images.
enum class Node_Kind : uint8_t { Server, LDevice, LN, DO, DA, DataSet };

class Tree_Index {
 public:
  // One node of the tree, in the tree's order (a node, then its children).
  struct Entry {
    TIEC_Object* object;
    // The node's part of the reference, in lower case: names_ from here to the next entry's.
    // The server's part is its name, a logical device's its name (it follows the server's
    // name directly), a node's "/" and its prefix, class and instance, a data object's or
    // attribute's "." and its name. A data set's part is its whole reference, which names a
    // set of LLN0 by the node's class alone.
    uint64_t part_from;
    int32_t parent;  // index of the parent entry; -1 for the server
    Node_Kind kind;
    bool leaf;    // an attribute without sub attributes
    uint16_t fc;  // attributes: index of their FC in FCs()
  };

  Tree_Index() = default;
  // `progress` (may be null) follows the indexing (Text_Indexing_Tree, counting nodes) and can
  // stop it (util::Cancelled). It only reads the model, so a worker thread may build the index
  // while nothing changes the model.
  explicit Tree_Index(const UIEC_Client_Decode::TIEC_Device& device,
                      util::Progress* progress = nullptr);

  const std::vector<Entry>& Entries() const { return entries_; }
  // Every functional constraint of the server's attributes, sorted, each once.
  const std::vector<std::string>& FCs() const { return fcs_; }
  // The bytes the index holds on the heap: its lists as allocated (for the benchmarks).
  size_t Heap_Bytes() const;

  struct Result {
    std::vector<int32_t> shown;  // indices of the entries to show, in tree order
    std::vector<bool> matched;   // per entry of `shown`: the node itself matches
    size_t matches = 0;          // every matching node, also those beyond the limit
    bool truncated = false;      // more than `max_matches` nodes match
  };
  // The nodes to show for `text` (compared without letter case with each node's whole
  // reference, however deep the node) and `fc` (empty: any): the matching nodes with their
  // ancestors. A leaf attribute matches only with that FC; other nodes match by text alone.
  // With both empty, nothing matches (the unfiltered tree is shown instead). At most
  // `max_matches` matching nodes are returned, the first in tree order. One pass in tree order:
  // a node whose parent's reference holds the text holds it too, and otherwise the search goes
  // on through the node's part from where it stood at the end of the parent's reference, so a
  // pass costs at most the part's and the text's length a node, not the nodes' depth.
  Result Filter(std::string_view text, std::string_view fc, size_t max_matches) const;

 private:
  struct Counter;  // the walk that measures the index before it is filled
  struct Builder;  // the walk over the model that fills the index
  void Add(TIEC_Object* object, int32_t parent, Node_Kind kind, bool leaf, uint16_t fc,
           std::initializer_list<std::string_view> part);
  uint16_t FC_Id(const std::string& fc);

  std::vector<Entry> entries_;
  std::string names_;  // every entry's part in lower case, one after another
  std::vector<std::string> fcs_;
};
static_assert(sizeof(Tree_Index::Entry) <= 24, "an entry of a million-node index stays small");

// The text of the tree's node for `object`, a model object of that kind.
std::string Node_Text(const TIEC_Object& object, Node_Kind kind);
inline std::string Node_Text(const Tree_Index::Entry& entry) {
  return Node_Text(*entry.object, entry.kind);
}

// `text` with ASCII letters in lower case (references are ASCII; other bytes are kept).
std::string Fold_Case(std::string_view text);

}  // namespace UIEC_61850_Access
