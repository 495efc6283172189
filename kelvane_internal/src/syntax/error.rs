//! The error of a macro call: a message and the first and last span of what it describes.

use std::fmt;

use super::quote::ToTokens;
use super::tokens::{
    Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree,
};

/// A message at a range of the input, from the span of its first token to that of its last.
///
/// The compiler joins the two spans when it reports the `compile_error!` that the error is
/// written as, so no span needs to be joined here, which `proc_macro` cannot do on stable.
pub(crate) struct Error {
    start: Span,
    end: Span,
    message: String,
}

/// The result of reading or checking part of the input.
pub(crate) type Result<T> = std::result::Result<T, Error>;

impl Error {
    /// An error at `span`.
    pub(crate) fn new(span: Span, message: impl fmt::Display) -> Self {
        Self::between(span, span, message)
    }

    /// An error from `start` to `end`.
    pub(crate) fn between(start: Span, end: Span, message: impl fmt::Display) -> Self {
        Self {
            start,
            end,
            message: message.to_string(),
        }
    }

    /// An error at the tokens of `node`, from its first token to its last; at the call site
    /// when it has none.
    pub(crate) fn new_spanned(node: &(impl ToTokens + ?Sized), message: impl fmt::Display) -> Self {
        Self::spanning(node.to_token_stream(), message.to_string())
    }

    /// An error from the first token of `tokens` to the last.
    fn spanning(tokens: TokenStream, message: String) -> Self {
        let mut tokens = tokens.into_iter();
        let start = match tokens.next() {
            Some(token) => token.span(),
            None => Span::call_site(),
        };
        let end = match tokens.last() {
            Some(token) => token.span(),
            None => start,
        };
        Self {
            start,
            end,
            message,
        }
    }

    /// The error as `::core::compile_error! { "message" }`: the path and `!` at the first span,
    /// the braces and the message at the last, so that the compiler reports the whole range.
    pub(crate) fn into_compile_error(self) -> TokenStream {
        let Self {
            start,
            end,
            message,
        } = self;
        let punct = |ch, spacing| {
            let mut punct = Punct::new(ch, spacing);
            punct.set_span(start);
            TokenTree::Punct(punct)
        };
        let mut literal = Literal::string(&message);
        literal.set_span(end);
        let mut group = Group::new(Delimiter::Brace, TokenTree::Literal(literal).into());
        group.set_span(end);
        TokenStream::from(vec![
            punct(':', Spacing::Joint),
            punct(':', Spacing::Alone),
            TokenTree::Ident(Ident::new("core", start)),
            punct(':', Spacing::Joint),
            punct(':', Spacing::Alone),
            TokenTree::Ident(Ident::new("compile_error", start)),
            punct('!', Spacing::Alone),
            TokenTree::Group(group),
        ])
    }
}

/// The errors `errors` as `compile_error!` calls, in order.
pub(crate) fn compile_errors(errors: Vec<Error>) -> TokenStream {
    let mut tokens = TokenStream::new();
    for error in errors {
        tokens.append_owned(error.into_compile_error());
    }
    tokens
}

impl fmt::Display for Error {
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        formatter.write_str(&self.message)
    }
}

#[cfg(test)]
impl fmt::Debug for Error {
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(formatter, "Error({:?})", self.message)
    }
}
