//! The token types: the macro's own streams over `proc_macro`'s leaf tokens in the macro build,
//! over `proc-macro2`'s in the unit tests.
//!
//! `proc_macro` works only inside a macro call, so the unit and property tests run the same
//! code, streams included, on `proc-macro2`'s identifiers, punctuation, literals and spans.

pub(crate) use super::stream::{Group, TokenStream, TokenTree};
#[cfg(not(test))]
pub(crate) use proc_macro::{Delimiter, Ident, Literal, Punct, Spacing, Span};
#[cfg(test)]
pub(crate) use proc_macro2::{Delimiter, Ident, Literal, Punct, Spacing, Span};

/// The compiler's tokens as the crate's own.
pub(crate) fn from_compiler(tokens: proc_macro::TokenStream) -> TokenStream {
    #[cfg(test)]
    let tokens = proc_macro2::TokenStream::from(tokens);
    tokens.into()
}

/// The crate's tokens as the compiler's.
pub(crate) fn into_compiler(tokens: TokenStream) -> proc_macro::TokenStream {
    #[cfg(test)]
    let tokens = proc_macro2::TokenStream::from(tokens);
    tokens.into()
}

/// Whether `ident` is written `text`, a raw prefix included.
pub(crate) fn ident_eq(ident: &Ident, text: &str) -> bool {
    with_text(ident, &mut |written| written == text)
}

/// Whether `token` is the keyword `keyword`; a raw identifier is never a keyword.
pub(crate) fn is_keyword(token: Option<&TokenTree>, keyword: &str) -> bool {
    is_keyword_among(token, &[keyword])
}

/// Whether `token` is one of the keywords `keywords`.
pub(crate) fn is_keyword_among(token: Option<&TokenTree>, keywords: &[&str]) -> bool {
    matches!(token, Some(TokenTree::Ident(ident))
        if with_text(ident, &mut |text| keywords.contains(&text)))
}

/// Whether `ident` is the name `name`, written plain or raw, as the compiler compares names:
/// `r#pin` is `pin`.
pub(crate) fn is_name(ident: &Ident, name: &str) -> bool {
    is_name_among(ident, &[name])
}

/// Whether `ident` is one of the names `names`, written plain or raw.
pub(crate) fn is_name_among(ident: &Ident, names: &[&str]) -> bool {
    with_text(ident, &mut |text| {
        names.contains(&text.strip_prefix("r#").unwrap_or(text))
    })
}

/// Whether `a` and `b` are the same name, each written plain or raw.
pub(crate) fn same_name(a: &Ident, b: &Ident) -> bool {
    with_text(b, &mut |b| is_name(a, b.strip_prefix("r#").unwrap_or(b)))
}

/// What `test` says of the text of `ident`, a raw prefix included.
///
/// The compiler's identifiers have no comparison with a string and print themselves in
/// pieces; a short one is printed into a buffer on the stack rather than a new string.
fn with_text(ident: &Ident, test: &mut dyn FnMut(&str) -> bool) -> bool {
    use std::fmt::Write;
    let mut buffer = Buffer {
        bytes: [0; 40],
        len: 0,
    };
    if write!(buffer, "{ident}").is_err() {
        return test(&ident.to_string());
    }
    // Whole pieces of a `str` were copied, so the bytes are UTF-8.
    match std::str::from_utf8(&buffer.bytes[..buffer.len]) {
        Ok(text) => test(text),
        Err(_) => test(&ident.to_string()),
    }
}

/// The text of an identifier that fits in its bytes.
struct Buffer {
    bytes: [u8; 40],
    len: usize,
}

impl std::fmt::Write for Buffer {
    fn write_str(&mut self, piece: &str) -> std::fmt::Result {
        let end = self.len + piece.len();
        let slot = self.bytes.get_mut(self.len..end).ok_or(std::fmt::Error)?;
        slot.copy_from_slice(piece.as_bytes());
        self.len = end;
        Ok(())
    }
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

#[cfg(test)]
mod tests {
    use super::{ident_eq, is_name, is_name_among, same_name, Ident, Span};

    #[test]
    fn names_compare_plain_or_raw_at_any_length() {
        let long = "a_name_longer_than_the_buffer_that_short_names_are_printed_into";
        let ident = |text: &str| match text.strip_prefix("r#") {
            Some(raw) => Ident::new_raw(raw, Span::call_site()),
            None => Ident::new(text, Span::call_site()),
        };
        let raw_long = format!("r#{long}");
        for (text, plain) in [
            ("pin", "pin"),
            ("r#pin", "pin"),
            (long, long),
            (&raw_long, long),
        ] {
            let written = ident(text);
            assert!(ident_eq(&written, text), "`{text}` is written so");
            assert!(is_name(&written, plain), "`{text}` is named `{plain}`");
            assert!(
                is_name_among(&written, &["x", plain]),
                "`{text}` is among the names"
            );
            assert!(same_name(&written, &ident(plain)), "`{text}` is `{plain}`");
            assert!(
                !is_name(&written, &plain[1..]),
                "`{text}` is no shorter name"
            );
        }
    }
}
