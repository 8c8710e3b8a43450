// The remembered findings of SCL files, by the digest of their bytes.
#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include "check/check.h"
#include "util/files.h"
#include "util/sha256.h"

namespace check {

namespace {

struct Remembered {
  std::string digest;
  std::optional<std::vector<std::string>> only_ieds;
  const lang::Lang_Strings* texts;
  std::vector<Finding> findings;  // named by `shown_name` when replayed
};

class Scl_Check_Memory {
 public:
  void Check(const std::string& path, const std::string& shown_name, const Sink& sink,
             const lang::Lang_Strings& texts, const std::vector<std::string>* only_ieds,
             util::Progress* progress) {
    std::string text = util::Read_File(path);
    const std::string digest = util::Sha256_Hex(text);
    util::Poll(progress);
    std::optional<std::vector<std::string>> ieds;
    if (only_ieds) ieds = *only_ieds;
    std::vector<Finding> findings;
    if (!Recall(digest, ieds, texts, findings)) {
      // Cancelled or failed part way: nothing is remembered.
      Check_Scl_Text_In_Place(
          text, shown_name, [&](const Finding& f) { findings.push_back(f); }, texts, only_ieds,
          progress);
      Keep({digest, ieds, &texts, findings});
    }
    for (Finding& f : findings) {
      // The findings name the file as this caller does; "xml-error" names it as its object too.
      if (f.rule == "xml-error") f.object = shown_name;
      f.file = shown_name;
      sink(f);
    }
  }

 private:
  bool Recall(const std::string& digest, const std::optional<std::vector<std::string>>& ieds,
              const lang::Lang_Strings& texts, std::vector<Finding>& findings) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Remembered& r) {
      return r.digest == digest && r.only_ieds == ieds && r.texts == &texts;
    });
    if (found == kept_.end()) return false;
    findings = found->findings;
    return true;
  }
  void Keep(Remembered remembered) {
    std::lock_guard<std::mutex> lock(mutex_);
    kept_.push_back(std::move(remembered));
    while (kept_.size() > Remembered_Files) kept_.pop_front();
  }

  std::mutex mutex_;
  std::deque<Remembered> kept_;  // the latest last
};

}  // namespace

Scl_Check Remembering_Scl_Check() {
  auto memory = std::make_shared<Scl_Check_Memory>();
  return [memory](const std::string& path, const std::string& shown_name, const Sink& sink,
                  const lang::Lang_Strings& texts, const std::vector<std::string>* only_ieds,
                  util::Progress* progress) {
    memory->Check(path, shown_name, sink, texts, only_ieds, progress);
  };
}

}  // namespace check
