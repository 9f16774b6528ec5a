/*
 * Splits INI text into lines that each keep their own line ending, so that Serialize gives back
 * the same bytes apart from what Set changed. FindSection and FindKey locate a section's header
 * and span and a key's line in it, both ignoring case. Get reads a value from that line, and Set
 * rewrites the line or inserts a new one through InsertLine. InsertLine uses newline_, the first
 * line ending Parse saw, so added lines match the file.
 */
#include "platform/linux/files/IniDocument.h"

#include <algorithm>

#include "common/ModulePublicFunction.h"

namespace platform::linux_impl {

namespace {

constexpr std::string_view kBlank = " \t";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlank);
  // Text that is empty or all blanks trims to an empty view.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlank);
  return text.substr(first, last - first + 1);
}

using tarvelo::ModulePublicFunction::EqualsIgnoringCase;

// The name of a section header line, or nothing when the line is no header.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  const auto close = line.find(']');
  // A header with no closing ']' still counts, and text after ']' is dropped, so "[ Net ] x" names
  // "Net".
  return Trim(close == std::string_view::npos ? line : line.substr(0, close));
}

bool IsComment(std::string_view trimmed) {
  // Callers pass trimmed text, so indented comments count as well.
  return !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view bytes) {
  IniDocument doc;
  // A UTF-8 byte order mark is no part of the first line.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    doc.byteOrderMark_ = true;
    bytes.remove_prefix(3);
  }
  // Only the first LF-ended line sets newline_; a text with no LF leaves it as the class set it.
  bool newlineKnown = false;
  while (!bytes.empty()) {
    const auto lf = bytes.find('\n');
    // For "a\r\nb", the first pass gives text "a" with eol "\r\n", and the second gives "b" with
    // an empty eol.
    std::string_view text = lf == std::string_view::npos ? bytes : bytes.substr(0, lf);
    std::string eol;
    if (lf != std::string_view::npos) {
      eol = "\n";
      if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
        eol = "\r\n";
      }
      if (!newlineKnown) {
        doc.newline_ = eol;
        newlineKnown = true;
      }
      bytes.remove_prefix(lf + 1);
    } else {
      // A bare CR ends the last line: a line added after it must not turn
      // the CR into part of a CRLF that changes what the line reads as.
      if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
        eol = "\r";
      }
      bytes = {};
    }
    // A trailing LF adds no empty last line, because the loop stops once bytes is empty.
    doc.lines_.push_back({std::string(text), std::move(eol)});
  }
  return doc;
}

std::optional<IniDocument::SectionSpan> IniDocument::FindSection(std::string_view section) const {
  const std::string_view wanted = Trim(section);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto name = SectionName(lines_[i].text);
    // When headers repeat, the first match wins and later ones are never searched.
    if (!name || !EqualsIgnoringCase(*name, wanted)) continue;
    std::size_t end = i + 1;
    while (end < lines_.size() && !SectionName(lines_[end].text)) ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> IniDocument::FindKey(const SectionSpan& span, std::string_view key) const {
  const std::string_view wanted = Trim(key);
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    const std::string_view line = Trim(lines_[i].text);
    if (line.empty() || IsComment(line)) continue;
    const auto equals = line.find('=');
    // A line without '=' is a key whose whole text is its name.
    const std::string_view name = Trim(equals == std::string_view::npos ? line : line.substr(0, equals));
    if (EqualsIgnoringCase(name, wanted)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
  const auto span = FindSection(section);
  if (!span) return std::nullopt;
  const auto index = FindKey(*span, key);
  if (!index) return std::nullopt;
  const std::string_view line = lines_[*index].text;
  const auto equals = line.find('=');
  // A key with no '=' reads as an empty string, which differs from nullopt for a missing key.
  if (equals == std::string_view::npos) return std::string();
  std::string_view value = Trim(line.substr(equals + 1));
  // Only matching outer quotes are stripped: `k = "a b" ` gives a b, while "a' and a lone " stay
  // as written.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

void IniDocument::InsertLine(std::size_t index, std::string text) {
  // The line before the new one must end before the new one can start.
  if (index > 0 && lines_[index - 1].eol.empty()) lines_[index - 1].eol = newline_;
  // A bare CR on the previous line becomes CRLF, so that Parse, which splits only on LF, reads the
  // new line as its own line.
  if (index > 0 && lines_[index - 1].eol == "\r") lines_[index - 1].eol = "\r\n";
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), Line{std::move(text), newline_});
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  // The key is trimmed, but the value is written exactly as given, with no quoting.
  std::string entry = std::string(Trim(key)) + "=" + std::string(value);
  const auto span = FindSection(section);
  if (!span) {
    // A missing section is added as a new header at the very end, followed by its key.
    InsertLine(lines_.size(), "[" + std::string(Trim(section)) + "]");
    InsertLine(lines_.size(), std::move(entry));
    return;
  }
  if (const auto index = FindKey(*span, key)) {
    // The whole line is replaced, so its spacing and any text after the value are lost; its eol
    // stays.
    lines_[*index].text = std::move(entry);
    return;
  }
  // The new key goes after the section's last non-blank line: with a header at 0, a key at 1, a
  // blank at 2 and the next header at 3, it lands at 2, and the blank line stays before the next
  // section.
  std::size_t after = span->header;
  for (std::size_t i = span->header + 1; i < span->end; ++i) {
    if (!Trim(lines_[i].text).empty()) after = i;
  }
  InsertLine(after + 1, std::move(entry));
}

std::string IniDocument::Serialize() const {
  // The byte order mark comes back only when Parse found one.
  std::string out = byteOrderMark_ ? "\xEF\xBB\xBF" : "";
  for (const Line& line : lines_) {
    out += line.text;
    out += line.eol;
  }
  return out;
}

}  // namespace platform::linux_impl
