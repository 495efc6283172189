//! The writer of output tokens: `quote!` and `quote_spanned!` templates with `#var` interpolation.
//!
//! A template is written as the code it produces. Each of its tokens is made at
//! `Span::call_site()`, or at the span given to `quote_spanned!`; an interpolated `#var`
//! keeps the spans of its own tokens, the user's among them.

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
        tokens.extend([self.clone()]);
    }

    fn to_token_stream(&self) -> TokenStream {
        self.clone()
    }
}

impl ToTokens for TokenTree {
    fn to_tokens(&self, tokens: &mut TokenStream) {
        tokens.extend([self.clone()]);
    }
}

impl ToTokens for [TokenTree] {
    fn to_tokens(&self, tokens: &mut TokenStream) {
        tokens.extend(self.iter().cloned());
    }
}

macro_rules! tree_to_tokens {
    ($($ty:ident)*) => {$(
        impl ToTokens for $ty {
            fn to_tokens(&self, tokens: &mut TokenStream) {
                tokens.extend([TokenTree::$ty(self.clone())]);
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
    tokens.extend([TokenTree::Ident(Ident::new(text, span))]);
}

/// Appends the template punctuation `text` (one or more characters, such as `::`) at `span`.
pub(crate) fn push_punct(tokens: &mut TokenStream, text: &str, span: Span) {
    let mut chars = text.chars().peekable();
    while let Some(ch) = chars.next() {
        let spacing = if chars.peek().is_some() {
            Spacing::Joint
        } else {
            Spacing::Alone
        };
        tokens.extend([TokenTree::Punct(punct(ch, spacing, span))]);
    }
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
    tokens.extend([TokenTree::Group(group)]);
}

/// The tokens of a template, each at `Span::call_site()`; `#var` writes the tokens of `var`.
macro_rules! quote {
    ($($tt:tt)*) => {
        quote_spanned!($crate::syntax::Span::call_site() => $($tt)*)
    };
}

/// The tokens of a template, each at the given span; `#var` writes the tokens of `var`.
macro_rules! quote_spanned {
    ($span:expr => $($tt:tt)*) => {{
        #[allow(unused_mut)]
        let mut tokens = $crate::syntax::TokenStream::new();
        let span: $crate::syntax::Span = $span;
        let _ = span;
        quote_into!(tokens span $($tt)*);
        tokens
    }};
}

/// Appends the tokens of a template to `$tokens`, one template token tree at a time.
macro_rules! quote_into {
    ($tokens:ident $span:ident) => {};
    ($tokens:ident $span:ident # $var:ident $($rest:tt)*) => {
        $crate::syntax::ToTokens::to_tokens(&$var, &mut $tokens);
        quote_into!($tokens $span $($rest)*);
    };
    ($tokens:ident $span:ident ( $($inner:tt)* ) $($rest:tt)*) => {
        quote_group!($tokens $span Parenthesis $($inner)*);
        quote_into!($tokens $span $($rest)*);
    };
    ($tokens:ident $span:ident [ $($inner:tt)* ] $($rest:tt)*) => {
        quote_group!($tokens $span Bracket $($inner)*);
        quote_into!($tokens $span $($rest)*);
    };
    ($tokens:ident $span:ident { $($inner:tt)* } $($rest:tt)*) => {
        quote_group!($tokens $span Brace $($inner)*);
        quote_into!($tokens $span $($rest)*);
    };
    ($tokens:ident $span:ident _ $($rest:tt)*) => {
        $crate::syntax::quote::push_ident(&mut $tokens, "_", $span);
        quote_into!($tokens $span $($rest)*);
    };
    ($tokens:ident $span:ident $ident:ident $($rest:tt)*) => {
        $crate::syntax::quote::push_ident(&mut $tokens, stringify!($ident), $span);
        quote_into!($tokens $span $($rest)*);
    };
    ($tokens:ident $span:ident $punct:tt $($rest:tt)*) => {
        $crate::syntax::quote::push_punct(&mut $tokens, stringify!($punct), $span);
        quote_into!($tokens $span $($rest)*);
    };
}

/// Appends a group with the delimiter `$delimiter` around the template `$inner`.
macro_rules! quote_group {
    ($tokens:ident $span:ident $delimiter:ident $($inner:tt)*) => {{
        #[allow(unused_mut)]
        let mut inner = $crate::syntax::TokenStream::new();
        quote_into!(inner $span $($inner)*);
        $crate::syntax::quote::push_group(
            &mut $tokens,
            $crate::syntax::Delimiter::$delimiter,
            inner,
            $span,
        );
    }};
}
