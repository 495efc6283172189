//! The writer of output tokens: `quote!` and `quote_spanned!` templates with `#var` interpolation.
//!
//! A template is written as the code it produces. Each of its tokens is made at
//! `Span::call_site()`, or at the span given to `quote_spanned!`; an interpolated `#var`
//! keeps the spans of its own tokens, the user's among them. Punctuation takes the spacing the
//! lexer would give it.

use super::tokens::{
    Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree,
};

/// What can be written into output tokens.
pub(crate) trait ToTokens {
    /// Appends the tokens of `self` to `tokens`.
    fn to_tokens(&self, tokens: &mut TokenStream);

    /// The tokens of `self`.
    fn to_token_stream(&self) -> TokenStream {
        let mut tokens = TokenStream::new();
        self.to_tokens(&mut tokens);
        tokens
    }
}

impl ToTokens for TokenStream {
    fn to_tokens(&self, tokens: &mut TokenStream) {
        tokens.append(self);
    }

    fn to_token_stream(&self) -> TokenStream {
        self.clone()
    }
}

impl ToTokens for TokenTree {
    fn to_tokens(&self, tokens: &mut TokenStream) {
        tokens.push(self.clone());
    }
}

impl ToTokens for [TokenTree] {
    fn to_tokens(&self, tokens: &mut TokenStream) {
        tokens.append_trees(self);
    }
}

macro_rules! tree_to_tokens {
    ($($ty:ident)*) => {$(
        impl ToTokens for $ty {
            fn to_tokens(&self, tokens: &mut TokenStream) {
                tokens.push(TokenTree::$ty(self.clone()));
            }
        }
    )*};
}

tree_to_tokens!(Group Ident Punct Literal);

impl<T: ToTokens + ?Sized> ToTokens for &T {
    fn to_tokens(&self, tokens: &mut TokenStream) {
        (**self).to_tokens(tokens);
    }
}

impl<T: ToTokens> ToTokens for Option<T> {
    fn to_tokens(&self, tokens: &mut TokenStream) {
        if let Some(inner) = self {
            inner.to_tokens(tokens);
        }
    }
}

impl<T: ToTokens> ToTokens for Vec<T> {
    fn to_tokens(&self, tokens: &mut TokenStream) {
        for item in self {
            item.to_tokens(tokens);
        }
    }
}

/// The punctuation `ch` at `span`.
pub(crate) fn punct(ch: char, spacing: Spacing, span: Span) -> Punct {
    let mut punct = Punct::new(ch, spacing);
    punct.set_span(span);
    punct
}

/// Appends the template identifier `text` at `span`.
pub(crate) fn push_ident(tokens: &mut TokenStream, text: &str, span: Span) {
    tokens.push(TokenTree::Ident(Ident::new(text, span)));
}

/// Appends the template punctuation `text` (one or more characters, such as `::`) at `span`;
/// `then` prints it with the template token after it.
///
/// Its characters are joint to the next ones, and the last to the next token when that is
/// punctuation written right after it, as the compiler's lexer makes them of the text.
pub(crate) fn push_punct(tokens: &mut TokenStream, text: &str, then: &str, span: Span) {
    let chars = text.as_bytes();
    let joint_after = match then.as_bytes().get(chars.len()) {
        Some(next) => is_punct_char(*next),
        None => false,
    };
    let mut index = 0;
    while index < chars.len() {
        let spacing = if index + 1 < chars.len() || joint_after {
            Spacing::Joint
        } else {
            Spacing::Alone
        };
        tokens.push(TokenTree::Punct(punct(
            char::from(chars[index]),
            spacing,
            span,
        )));
        index += 1;
    }
}

/// Whether `ch` is a punctuation character, which the lexer joins to the one before it.
fn is_punct_char(ch: u8) -> bool {
    matches!(
        ch,
        b'~' | b'!'
            | b'@'
            | b'#'
            | b'$'
            | b'%'
            | b'^'
            | b'&'
            | b'*'
            | b'-'
            | b'='
            | b'+'
            | b'|'
            | b';'
            | b':'
            | b','
            | b'<'
            | b'.'
            | b'>'
            | b'/'
            | b'?'
    )
}

/// Appends a group with `delimiter` around `inner` at `span`.
pub(crate) fn push_group(
    tokens: &mut TokenStream,
    delimiter: Delimiter,
    inner: TokenStream,
    span: Span,
) {
    let mut group = Group::new(delimiter, inner);
    group.set_span(span);
    tokens.push(TokenTree::Group(group));
}

/// The tokens of a template, each at `Span::call_site()`; `#var` writes the tokens of `var`.
macro_rules! quote {
    ($($tt:tt)*) => {{
        let mut tokens = $crate::syntax::TokenStream::new();
        quote_extend!(tokens => $($tt)*);
        tokens
    }};
}

/// Appends the tokens of a `quote!` template to the stream `$tokens`, as
/// `$tokens.extend(quote!(...))` does without a stream of the template's own.
macro_rules! quote_extend {
    ($tokens:expr => $($tt:tt)*) => {{
        #[allow(unused_mut)]
        let mut tokens: &mut $crate::syntax::TokenStream = &mut $tokens;
        let span = $crate::syntax::Span::call_site();
        let _ = span;
        quote_into!(tokens span [] $($tt)*);
    }};
}

/// The tokens of a template, each at the given span; `#var` writes the tokens of `var`.
macro_rules! quote_spanned {
    ($span:expr => $($tt:tt)*) => {{
        #[allow(unused_mut)]
        let mut tokens = $crate::syntax::TokenStream::new();
        let span: $crate::syntax::Span = $span;
        let _ = span;
        quote_into!(tokens span [] $($tt)*);
        tokens
    }};
}

/// Appends the tokens of a template to `$tokens`, collecting its tokens in the bracketed run
/// until an interpolation, a group or the end writes the run out (`quote_run!`).
macro_rules! quote_into {
    ($tokens:ident $span:ident [$($run:tt)*]) => {
        quote_run!($tokens $span $($run)*);
    };
    ($tokens:ident $span:ident [$($run:tt)*] # $var:ident $($rest:tt)*) => {
        quote_run!($tokens $span $($run)*);
        $crate::syntax::ToTokens::to_tokens(&$var, &mut $tokens);
        quote_into!($tokens $span [] $($rest)*);
    };
    ($tokens:ident $span:ident [$($run:tt)*] ( $($inner:tt)* ) $($rest:tt)*) => {
        quote_run!($tokens $span $($run)*);
        quote_group!($tokens $span Parenthesis $($inner)*);
        quote_into!($tokens $span [] $($rest)*);
    };
    ($tokens:ident $span:ident [$($run:tt)*] [ $($inner:tt)* ] $($rest:tt)*) => {
        quote_run!($tokens $span $($run)*);
        quote_group!($tokens $span Bracket $($inner)*);
        quote_into!($tokens $span [] $($rest)*);
    };
    ($tokens:ident $span:ident [$($run:tt)*] { $($inner:tt)* } $($rest:tt)*) => {
        quote_run!($tokens $span $($run)*);
        quote_group!($tokens $span Brace $($inner)*);
        quote_into!($tokens $span [] $($rest)*);
    };
    ($tokens:ident $span:ident [$($run:tt)*] $token:tt $($rest:tt)*) => {
        quote_into!($tokens $span [$($run)* $token] $($rest)*);
    };
}

/// Appends a group with the delimiter `$delimiter` around the template `$inner`.
macro_rules! quote_group {
    ($tokens:ident $span:ident $delimiter:ident $($inner:tt)*) => {{
        #[allow(unused_mut)]
        let mut inner = $crate::syntax::TokenStream::new();
        quote_into!(inner $span [] $($inner)*);
        $crate::syntax::quote::push_group(
            &mut $tokens,
            $crate::syntax::Delimiter::$delimiter,
            inner,
            $span,
        );
    }};
}

/// Appends a run of template tokens, one by one at `$span`.
macro_rules! quote_run {
    ($tokens:ident $span:ident $($run:tt)*) => {
        quote_tokens!((&mut $tokens) $span $($run)*);
    };
}

/// Appends the identifiers and punctuation of a run of template tokens to the stream
/// `$tokens` borrows, one by one at `$span`.
macro_rules! quote_tokens {
    ($tokens:tt $span:ident) => {};
    ($tokens:tt $span:ident _ $($rest:tt)*) => {
        $crate::syntax::quote::push_ident($tokens, "_", $span);
        quote_tokens!($tokens $span $($rest)*);
    };
    ($tokens:tt $span:ident $ident:ident $($rest:tt)*) => {
        $crate::syntax::quote::push_ident($tokens, stringify!($ident), $span);
        quote_tokens!($tokens $span $($rest)*);
    };
    ($tokens:tt $span:ident $punct:tt $next:tt $($rest:tt)*) => {
        $crate::syntax::quote::push_punct($tokens, stringify!($punct), stringify!($punct $next), $span);
        quote_tokens!($tokens $span $next $($rest)*);
    };
    ($tokens:tt $span:ident $punct:tt) => {
        $crate::syntax::quote::push_punct($tokens, stringify!($punct), "", $span);
    };
}
