/*
 * Wraps the generated reentrant scanner: BeginText creates it and loads the text, NextToken pulls
 * tokens, EndText frees it.
 */
#include "Runtime/Shaders/Quillform/QuillformLexer.h"

#include "Runtime/Shaders/Quillform/QuillformScannerSupport.h"

typedef void* yyscan_t;
int qflex_init_extra(Quillform::ParseContext* extra, yyscan_t* scanner);
int qflex_destroy(yyscan_t scanner);
int qflex(QFSTYPE* value, yyscan_t scanner);
struct yy_buffer_state* qf_scan_bytes(const char* bytes, int length, yyscan_t scanner);

namespace Quillform
{
bool QuillformLexer::BeginText(ParseContext& context, const char* text, size_t length)
{
  context.line = 1;
  try
  {
    if (qflex_init_extra(&context, &m_Scanner) != 0)
    {
      // Null keeps EndText from destroying a scanner that was never set up.
      m_Scanner = nullptr;
      context.ParseError("out of dynamic memory in yylex_init()");
      return false;
    }
    context.scanner = m_Scanner;
    qf_scan_bytes(text, static_cast<int>(length), m_Scanner);
  }
  catch (const ScannerFailure& failure)
  {
    context.ParseError(failure.message);
    // The scanner already exists if loading the text threw, so it is released here.
    EndText();
    return false;
  }
  return true;
}

int QuillformLexer::NextToken(QFSTYPE* value) { return qflex(value, m_Scanner); }

void QuillformLexer::EndText()
{
  if (m_Scanner != nullptr)
    qflex_destroy(m_Scanner);
  // Clearing the pointer makes a repeated EndText harmless, for instance after a failed BeginText.
  m_Scanner = nullptr;
}
} // namespace Quillform
