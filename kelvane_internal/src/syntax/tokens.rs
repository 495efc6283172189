//! The token types: the macro's own streams over `proc_macro`'s leaf tokens in the macro build,
//! `proc-macro2` in the unit tests.
//!
//! `proc_macro` works only inside a macro call, so the unit and property tests run the same
//! code on `proc-macro2`'s types, whose interface the crate's own streams (`stream`) share the
//! part of that the code uses; their own tests run on `proc-macro2`'s leaf tokens.

#[cfg(not(test))]
pub(crate) use super::stream::{Group, TokenStream, TokenTree};
#[cfg(not(test))]
pub(crate) use proc_macro::{Delimiter, Ident, Literal, Punct, Spacing, Span};
#[cfg(test)]
pub(crate) use proc_macro2::{
    Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree,
};

/// The compiler's tokens as the crate's own.
pub(crate) fn from_compiler(tokens: proc_macro::TokenStream) -> TokenStream {
    tokens.into()
}

/// The crate's tokens as the compiler's.
pub(crate) fn into_compiler(tokens: TokenStream) -> proc_macro::TokenStream {
    tokens.into()
}

/// Appends `tree` to `tokens`.
pub(crate) fn push(tokens: &mut TokenStream, tree: TokenTree) {
    #[cfg(not(test))]
    tokens.push(tree);
    #[cfg(test)]
    tokens.extend([tree]);
}

/// Appends the trees of `other` to `tokens`.
pub(crate) fn append(tokens: &mut TokenStream, other: &TokenStream) {
    #[cfg(not(test))]
    tokens.append(other);
    #[cfg(test)]
    if tokens.is_empty() {
        tokens.clone_from(other);
    } else if !other.is_empty() {
        tokens.extend([other.clone()]);
    }
}

/// Whether `ident` is written `text`, a raw prefix included.
// `proc_macro::Ident` has no comparison with a string, `proc_macro2::Ident` has.
#[allow(clippy::cmp_owned)]
pub(crate) fn ident_eq(ident: &Ident, text: &str) -> bool {
    ident.to_string() == text
}

/// Whether `token` is the keyword `keyword`; a raw identifier is never a keyword.
pub(crate) fn is_keyword(token: Option<&TokenTree>, keyword: &str) -> bool {
    matches!(token, Some(TokenTree::Ident(ident)) if ident_eq(ident, keyword))
}

/// Whether `ident` is the name `name`, written plain or raw, as the compiler compares names:
/// `r#pin` is `pin`.
pub(crate) fn is_name(ident: &Ident, name: &str) -> bool {
    let text = ident.to_string();
    text.strip_prefix("r#").unwrap_or(&text) == name
}

/// Whether `token` is the punctuation `ch`.
pub(crate) fn is_punct(token: Option<&TokenTree>, ch: char) -> bool {
    matches!(token, Some(TokenTree::Punct(punct)) if punct.as_char() == ch)
}

/// The tokens of a test's source text, which must lex.
#[cfg(test)]
pub(crate) fn lex(source: &str) -> TokenStream {
    source
        .parse()
        .unwrap_or_else(|err| panic!("test source `{source}` does not lex: {err}"))
}

/// `tokens` with one space between token trees, so that joint or alone spacing never decides
/// a comparison in a test.
#[cfg(test)]
pub(crate) fn spaced(tokens: TokenStream) -> String {
    let trees: Vec<String> = tokens
        .into_iter()
        .map(|token| match token {
            TokenTree::Group(group) => {
                let inner = spaced(group.stream());
                match group.delimiter() {
                    Delimiter::Parenthesis => format!("( {inner} )"),
                    Delimiter::Brace => format!("{{ {inner} }}"),
                    Delimiter::Bracket => format!("[ {inner} ]"),
                    Delimiter::None => inner,
                }
            }
            other => other.to_string(),
        })
        .collect();
    trees.join(" ")
}
