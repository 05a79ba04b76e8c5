// The program's own forms of the C++ runtime's throw helpers, which the standard containers,
// strings and threads call when they fail (a length past their maximum, an index out of range,
// a thread that cannot start). The one for threads and locks, std::__throw_system_error, is
// the product's alone (system_error_throw.cpp): the runtime's streams, which the tests use, bring
// its own form along with the error categories, and two forms cannot be linked.
//
// The runtime's forms throw std::logic_error and its kin, which for binary compatibility hold
// the runtime's old reference-counted string: linking them brings a second string
// implementation, and std::random_device with it, into the program (about 100 KB of a program
// meant to stay near 1.3 MB). These throw std::exception types whose message is the same text,
// kept as a pointer to the runtime's literal. The program catches std::exception only, at its
// thread and message boundaries (exception_boundary.cpp), so what it reports stays the same.
#include "app/shell/standard_library_throws.h"

#include <bits/functexcept.h>

#include <cstdarg>
#include <cstddef>
#include <exception>
#include <new>
#include <typeinfo>

namespace {

class RuntimeFailure final : public std::exception {
 public:
  explicit RuntimeFailure(const char* what) noexcept : what_(what ? what : "C++ runtime failure") {}
  const char* what() const noexcept override { return what_; }

 private:
  const char* what_;  // the runtime passes literals, which outlive the exception
};

// A failure whose text is made at the throw, without the heap, which may be what failed: the
// runtime's range checks give a format with the routine's name (%s) and the sizes (%zu).
class FormattedFailure final : public std::exception {
 public:
  FormattedFailure(const char* format, std::va_list arguments) noexcept {
    char* out = text_;
    char* const last = text_ + sizeof text_ - 1;
    for (const char* in = format ? format : ""; *in && out < last; ++in) {
      if (in[0] == '%' && in[1] == 's') {
        const char* word = va_arg(arguments, const char*);
        for (word = word ? word : "?"; *word && out < last;) *out++ = *word++;
        ++in;
      } else if (in[0] == '%' && in[1] == 'z' && in[2] == 'u') {
        out = WriteNumber(out, last, va_arg(arguments, std::size_t));
        in += 2;
      } else if (in[0] == '%' && in[1] == '%') {
        *out++ = '%';
        ++in;
      } else {
        *out++ = *in;
      }
    }
    *out = '\0';
  }

  explicit FormattedFailure(int systemErrorCode) noexcept {
    static constexpr char kPrefix[] = "system error ";
    char* out = text_;
    for (const char* in = kPrefix; *in;) *out++ = *in++;
    if (systemErrorCode < 0) *out++ = '-';
    const unsigned magnitude = systemErrorCode < 0 ? 0u - static_cast<unsigned>(systemErrorCode)
                                                   : static_cast<unsigned>(systemErrorCode);
    *WriteNumber(out, text_ + sizeof text_ - 1, magnitude) = '\0';
  }

  const char* what() const noexcept override { return text_; }

 private:
  static char* WriteNumber(char* out, char* last, std::size_t value) noexcept {
    char digits[24];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (count > 0 && out < last) *out++ = digits[--count];
    return out;
  }

  char text_[160];
};

}  // namespace

void ThrowSystemFailure(int code) { throw FormattedFailure(code); }

namespace std {

void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_logic_error(const char* what) { throw RuntimeFailure(what); }
void __throw_domain_error(const char* what) { throw RuntimeFailure(what); }
void __throw_invalid_argument(const char* what) { throw RuntimeFailure(what); }
void __throw_length_error(const char* what) { throw RuntimeFailure(what); }
void __throw_out_of_range(const char* what) { throw RuntimeFailure(what); }
void __throw_out_of_range_fmt(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  FormattedFailure failure(format, arguments);
  va_end(arguments);
  throw failure;
}
void __throw_runtime_error(const char* what) { throw RuntimeFailure(what); }
void __throw_range_error(const char* what) { throw RuntimeFailure(what); }
void __throw_overflow_error(const char* what) { throw RuntimeFailure(what); }
void __throw_underflow_error(const char* what) { throw RuntimeFailure(what); }

}  // namespace std
