#include "analysis/ArticleSearch.h"

#include <string.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include "analysis/LogList.h"
#include "platform/Cp932.h"
#include "regex/AWKStr.h"
#include "regex/REScanner.h"
#include "store/ArticleList.h"
#include "store/BoardList.h"
#include "store/MemberList.h"
#include "text/Numbers.h"
#include "text/ShiftJisText.h"

namespace vorn {

TArticleMatcher::TArticleMatcher(const SearchCondition& condition, const TMemberList& members,
                                 const TLogList& log, TAWKStr& awk)
    : condition_(condition),
      members_(members),
      log_(log),
      awk_(awk),
      textIds_(members.TextIds != 0),
      byText_(!condition.SearchWord.empty()),
      regExp_(condition.WordCheckType) {
  if (byText_ && regExp_) {
    // Every step of a walk sets the same pattern again; the engine is left alone when it holds
    // it already, which spares the rewriting through the dictionaries.
    const bool fuzzy = condition_.AwkFuzzy;
    if (awk_.UseSynonymDic() != fuzzy || awk_.UseFuzzyCharDic() != fuzzy ||
        awk_.RegExp() != condition_.SearchWord) {
      awk_.SetUseSynonymDic(fuzzy);
      awk_.SetUseFuzzyCharDic(fuzzy);
      awk_.SetRegExp(condition_.SearchWord);
    }
  }
  bySpan_ = byText_ && (!regExp_ || awk_.FindsEveryLineMatchInJoinedLines());
  bySpanOfLineEnds_ = byText_ && (!regExp_ || awk_.FindsEveryLineMatchInJoinedLines(true));
  if (!byText_ && !textIds_) {
    // The dialog accepted the ID only as a number; comparing numbers finds the member also when
    // it was typed with leading zeros or blanks.
    const int32_t n = TextToNumber(condition_.SearchID);
    idNumber_ = n == NoNumber ? -1 : n;
  }
}

namespace {

// The engine, set to end lines where `like` does.
TAWKStr& EndingLinesAs(TAWKStr& awk, const TAWKStr& like) {
  awk.SetLineSeparator(like.LineSeparator());
  return awk;
}

}  // namespace

TArticleMatcher::TArticleMatcher(const TArticleMatcher& other, TAWKStr& awk)
    : TArticleMatcher(other.condition_, other.members_, other.log_,
                      EndingLinesAs(awk, other.awk_)) {}

bool ContainsText(std::string_view text, std::string_view word) {
  size_t boundary = 0;
  size_t from = 0;
  while (true) {
    const size_t found = text.find(word, from);
    if (found == std::string_view::npos) return false;
    while (boundary < found)
      boundary += IsLeadByte(text[boundary]) ? 2 : 1;
    if (boundary == found) return true;
    // The bytes found begin with the second byte of a character.
    from = found + 1;
  }
}

bool TArticleMatcher::LineMatches(std::string_view line) const {
  if (regExp_) return awk_.Contains(line);
  return ContainsText(line, condition_.SearchWord);
}

bool TArticleMatcher::TextMatches(const TArticleList& board, int32_t order,
                                  int32_t position) const {
  const ArticleRecord* entry = board.GetArticle(order, position);
  if (!entry || entry->BodyOffset < 0) return false;
  if (!entry->Title().Empty() && LineMatches(entry->Title().View())) return true;
  if (!entry->ParentTitle().Empty() && LineMatches(entry->ParentTitle().View())) return true;
  if (entry->WriteFlag != 0) {
    if (!entry->Text()) return false;
    const TStringList& text = *entry->Text();
    for (size_t i = size_t(entry->BodyOffset); i < text.size(); ++i) {
      if (LineMatches(text[i])) return true;
    }
    return false;
  }
  if (entry->FirstLine < 0) return false;
  const int32_t last = std::min(entry->LastLine, log_.Count() - 1);
  const int64_t first = int64_t(entry->FirstLine) + entry->BodyOffset;
  if ((bySpan_ || bySpanOfLineEnds_) && first <= last) {
    // A word or pattern found in no line is not found in the lines' stored bytes either: one
    // search over them rules out most articles. What is found there may still lie across a
    // line's end, or a word begin inside a character, which the line by line search below
    // decides.
    bool lineEnds = false;
    const std::string_view stored = log_.StoredSpan(int32_t(first), last, &lineEnds);
    if (stored.data() && (lineEnds ? bySpanOfLineEnds_ : bySpan_)) {
      const std::string& word = condition_.SearchWord;
      const bool found =
          regExp_ ? awk_.Contains(stored)
                  : ::memmem(stored.data(), stored.size(), word.data(), word.size()) != nullptr;
      if (!found) return false;
    }
  }
  TLogList::Reader lines(log_);  // an article's lines lie together
  for (int64_t line = first; line <= last; ++line) {
    if (LineMatches(lines.Line(int32_t(line)))) return true;
  }
  return false;
}

bool TArticleMatcher::IdMatches(const TArticleList& board, int32_t order, int32_t position) const {
  const ArticleRecord* entry = board.GetArticle(order, position);
  if (!entry) return false;
  if (textIds_) {
    return entry->WriterIdText().View() == condition_.SearchID ||
           entry->ParentWriterIdText().View() == condition_.SearchID;
  }
  if (idNumber_ < 0) return false;
  return entry->WriterId == idNumber_ || entry->ParentWriterId == idNumber_;
}

bool TArticleMatcher::Matches(const TArticleList& board, int32_t order, int32_t position) const {
  if (board.GetKind(order, position) == ArticleKindMissingRoot) return false;
  if (byText_) return TextMatches(board, order, position);
  if (!condition_.SearchID.empty()) return IdMatches(board, order, position);
  return false;
}

void TArticleMatcher::PrefetchRecord(const TArticleList& board, int32_t order,
                                     int32_t position) const {
  if (const ArticleRecord* entry = board.GetArticle(order, position)) __builtin_prefetch(entry);
}

namespace {

// The body lines of a record read from the log, or nullptr when Matches reads none there.
const ArticleRecord* BodyInLog(const TArticleList& board, int32_t order, int32_t position,
                               int32_t logCount) {
  const ArticleRecord* entry = board.GetArticle(order, position);
  if (!entry || entry->BodyOffset < 0 || entry->WriteFlag != 0 || entry->FirstLine < 0) {
    return nullptr;
  }
  if (entry->LastLine >= logCount) return nullptr;
  return entry;
}

}  // namespace

void TArticleMatcher::PrefetchIndex(const TArticleList& board, int32_t order,
                                    int32_t position) const {
  if (!byText_) return;
  const ArticleRecord* entry = BodyInLog(board, order, position, log_.Count());
  if (!entry) return;
  __builtin_prefetch(entry->Title().View().data());
  log_.PrefetchIndex(entry->FirstLine + entry->BodyOffset, entry->LastLine);
}

void TArticleMatcher::PrefetchText(const TArticleList& board, int32_t order,
                                   int32_t position) const {
  if (!byText_) return;
  if (const ArticleRecord* entry = BodyInLog(board, order, position, log_.Count())) {
    log_.PrefetchSpan(entry->FirstLine + entry->BodyOffset, entry->LastLine);
  }
}

namespace {

// How far ahead of the position tested the search fetches records, and their texts.
constexpr int32_t kRecordsAhead = 24;
constexpr int32_t kIndexAhead = 16;
constexpr int32_t kTextsAhead = 8;

bool Hit(const TArticleList& list, int32_t order, int32_t position, bool newOnly,
         const TArticleMatcher& matcher) {
  if (newOnly && list.GetNewFlag(order, position) != 1) return false;
  return matcher.Matches(list, order, position);
}

// One board's part of a search's walk: its positions start, start + step, ... in turn.
struct Stretch {
  const TArticleList* list;
  int32_t board;
  int32_t start;
  int32_t step;  // 1 forward, -1 backward
  int32_t count;
  int64_t walked;  // articles of the walk before it
  int32_t At(int32_t k) const { return start + step * k; }
};

std::vector<Stretch> WalkOf(const TBoardList& boards, int32_t order, int32_t board,
                            int32_t position, bool forward) {
  std::vector<Stretch> walk;
  int64_t walked = 0;
  auto add = [&](int32_t b, const TArticleList* list, int32_t start, int32_t step, int32_t count) {
    if (count <= 0) return;
    walk.push_back({list, b, start, step, count, walked});
    walked += count;
  };
  const int32_t boardCount = boards.Count();
  if (forward) {
    int32_t from = position + 1;
    if (board < 0) {
      board = 0;
      from = 0;
    }
    for (int32_t b = board; b < boardCount; ++b, from = 0) {
      const TArticleList* list = boards.GetArticles(b);
      if (!list) continue;
      const int32_t first = std::max(from, 0);
      add(b, list, first, 1, list->OrderCount(order) - first);
    }
    return walk;
  }
  bool first = true;
  if (board < 0 || board >= boardCount) {
    board = boardCount - 1;
    first = false;
  }
  for (int32_t b = board; b >= 0; --b, first = false) {
    const TArticleList* list = boards.GetArticles(b);
    if (!list) continue;
    const int32_t count = list->OrderCount(order);
    const int32_t from = first ? std::min(position - 1, count - 1) : count - 1;
    add(b, list, from, -1, from + 1);
  }
  return walk;
}

// The first match among articles kFrom .. kTo-1 of a stretch, or -1; also -1 as soon as
// giveUp says that a match was found earlier in the walk than the article reached.
template <class GiveUp>
int32_t ScanStretch(const Stretch& s, int32_t kFrom, int32_t kTo, int32_t order, bool newOnly,
                    const TArticleMatcher& matcher, GiveUp&& giveUp) {
  for (int32_t k = kFrom; k < kTo; ++k) {
    if (k + kRecordsAhead < s.count)
      matcher.PrefetchRecord(*s.list, order, s.At(k + kRecordsAhead));
    if (k + kIndexAhead < s.count) matcher.PrefetchIndex(*s.list, order, s.At(k + kIndexAhead));
    if (k + kTextsAhead < s.count) matcher.PrefetchText(*s.list, order, s.At(k + kTextsAhead));
    if (Hit(*s.list, order, s.At(k), newOnly, matcher)) return k;
    if ((k & 63) == 63 && giveUp(s.walked + k)) return -1;
  }
  return -1;
}

// The walk split into runs that the threads take in turn. Every run that begins before the
// earliest match found is searched up to it, so that match is the first of the walk.
SearchHit SearchSplitWalk(const std::vector<Stretch>& walk, int64_t total, int32_t order,
                          bool newOnly, const TArticleMatcher& matcher, const SearchSplit& split) {
  const int64_t run = split.run;
  std::atomic<int64_t> next{0};
  std::atomic<int64_t> found{INT64_MAX};
  auto search = [&](const TArticleMatcher& matcher) {
    size_t at = 0;  // the runs a thread takes come later and later in the walk
    for (;;) {
      const int64_t begin = next.fetch_add(run);
      if (begin >= total || begin >= found.load(std::memory_order_relaxed)) return;
      const int64_t end = std::min(total, begin + run);
      while (walk[at].walked + walk[at].count <= begin)
        ++at;
      for (size_t i = at; i < walk.size() && walk[i].walked < end; ++i) {
        const Stretch& s = walk[i];
        const int32_t k = ScanStretch(
            s, static_cast<int32_t>(std::max<int64_t>(begin - s.walked, 0)),
            static_cast<int32_t>(std::min<int64_t>(end - s.walked, s.count)), order, newOnly,
            matcher,
            [&](int64_t reached) { return found.load(std::memory_order_relaxed) < reached; });
        if (k < 0) continue;
        int64_t seen = found.load();
        while (s.walked + k < seen && !found.compare_exchange_weak(seen, s.walked + k)) {
        }
        return;
      }
    }
  };
  std::vector<std::exception_ptr> failed(static_cast<size_t>(split.threads));
  auto searchNoting = [&](size_t t) {
    try {
      if (t == 0 || matcher.MatchesOnAnyThread()) {
        search(matcher);
      } else {
        TAWKStr awk;
        const TArticleMatcher own(matcher, awk);
        search(own);
      }
    } catch (...) {
      next = total;  // the others stop at their next run
      failed[t] = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(failed.size() - 1);
  for (size_t t = 1; t < failed.size(); ++t) {
    try {
      helpers.emplace_back(searchNoting, t);
    } catch (const std::system_error&) {
      break;  // the threads that could be had search
    }
  }
  searchNoting(0);
  for (std::thread& helper : helpers)
    helper.join();
  for (const std::exception_ptr& e : failed) {
    if (e) std::rethrow_exception(e);
  }
  const int64_t hit = found.load();
  if (hit == INT64_MAX) return {};
  const auto s = std::upper_bound(walk.begin(), walk.end(), hit,
                                  [](int64_t w, const Stretch& x) { return w < x.walked; }) -
                 1;
  return {s->board, s->At(static_cast<int32_t>(hit - s->walked))};
}

}  // namespace

SearchHit FindSearchMatch(const TBoardList& boards, int32_t order, int32_t board, int32_t position,
                          bool forward, bool newOnly, const TArticleMatcher& matcher,
                          SearchSplit split) {
  const std::vector<Stretch> walk = WalkOf(boards, order, board, position, forward);
  const int64_t total = walk.empty() ? 0 : walk.back().walked + walk.back().count;
  if (split.threads > 1 && split.run > 0 && total > 2 * int64_t{split.run}) {
    return SearchSplitWalk(walk, total, order, newOnly, matcher, split);
  }
  for (const Stretch& s : walk) {
    const int32_t k =
        ScanStretch(s, 0, s.count, order, newOnly, matcher, [](int64_t) { return false; });
    if (k >= 0) return {s.board, s.At(k)};
  }
  return {};
}

void RememberSearchWord(std::vector<std::string>& wordList, const std::string& word) {
  if (std::find(wordList.begin(), wordList.end(), word) != wordList.end()) return;
  if (wordList.size() >= SearchWordListCapacity) wordList.erase(wordList.begin());
  wordList.push_back(word);
}

namespace {

// The character (counting a double-byte character as one) that a 1-based byte position falls
// on; 0 past the end.
int CharacterAt(std::string_view text, int bytePosition) {
  if (bytePosition < 1 || size_t(bytePosition) > text.size()) return 0;
  int characters = 0;
  size_t i = 0;
  while (i < text.size()) {
    ++characters;
    const size_t width = IsLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
    if (size_t(bytePosition) <= i + width) return characters;
    i += width;
  }
  return 0;
}

}  // namespace

std::string RegExpErrorReport(const ERegExpParser& error, std::string_view pattern, bool fuzzy) {
  int position = error.Position();
  std::string message = error.what();
  if (fuzzy) {
    position = -1;
    try {
      TRegularExpression::Compile(pattern);
    } catch (const ERegExpParser& typed) {
      position = typed.Position();
      message = typed.what();
    }
  }
  std::string report = message + "\r\n" + Cp932("検索文字列：") + std::string(pattern);
  if (position >= 1) {
    const int character = CharacterAt(pattern, position);
    report +=
        "\r\n" + (character > 0 ? Cp932("位置：") + std::to_string(character) + Cp932("文字目")
                                : Cp932("位置：末尾"));
  }
  return report;
}

SearchAcceptance AcceptSearchRequest(const SearchRequest& request, const TMemberList* members,
                                     TAWKStr& awk, std::vector<std::string>* wordList) {
  SearchAcceptance result;
  SearchCondition& c = result.Condition;
  c.WordCheckType = request.RegExp;
  c.AwkFuzzy = request.Fuzzy;
  if (!request.IdPage) {
    if (request.Text.empty()) {
      result.Warning = Cp932("検索文字列が指定されていません");
      return result;
    }
    if (request.RegExp) {
      // A pattern the engine refuses would fail every search; the user fixes it here.
      try {
        awk.SetUseSynonymDic(request.Fuzzy);
        awk.SetUseFuzzyCharDic(request.Fuzzy);
        awk.SetRegExp(request.Text);
      } catch (const ERegExpParser& error) {
        result.Warning = RegExpErrorReport(error, request.Text, request.Fuzzy);
        return result;
      }
    }
    c.SearchWord = request.Text;
    if (wordList) RememberSearchWord(*wordList, request.Text);
  } else {
    if (request.IdText.empty()) {
      result.Warning = Cp932("検索IDが指定されていません");
      return result;
    }
    bool known = false;
    if (members && members->TextIds) {
      known = members->FindIdText(request.IdText) >= 0;
    } else {
      const int32_t id = TextToNumber(request.IdText);
      if (id == NoNumber) {
        result.Warning = Cp932("検索IDが数値ではありません");
        return result;
      }
      known = members && members->FindIdNo(id) >= 0;
    }
    if (!known) {
      result.Warning = Cp932("検索IDは存在しません");
      return result;
    }
    c.SearchID = request.IdText;
  }
  result.Accepted = true;
  return result;
}

}  // namespace vorn
