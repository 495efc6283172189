//! The `#[kelvane]` front end: checks the item and attaches the derive with the arguments.

use super::args::{crate_path, hidden_list, is_argument_attribute};
use super::marker::PinMarker;
use crate::syntax::{
    flatten_none, Attribute, AttributeSlice, Cursor, Error, Result, Span, TokenStream, TokenTree,
    Visibility,
};

/// Returns the item with the hidden derive and the argument attribute appended to its
/// attributes, and the marker path on each `#[pin]` of its fields and variants.
///
/// The argument attribute is the attribute macro `__private::pin`, which the compiler expands
/// after the derive: it removes the markers again. Were it expanded first, it would also remove
/// itself, and the derive would fail for want of the arguments.
pub(super) fn parse_attribute(args: &TokenStream, input: TokenStream) -> Result<TokenStream> {
    let tokens: Vec<TokenTree> = input.into_iter().collect();
    let mut cursor = Cursor::new(&tokens, Span::call_site());
    let attrs = Attribute::read_outer(&mut cursor);
    let body = cursor.rest();

    let mut ahead = cursor;
    Visibility::read(&mut ahead);
    if !ahead.peek_keyword("struct") && !ahead.peek_keyword("enum") {
        return Err(Error::new_spanned(
            &body,
            "#[kelvane] attribute may only be used on structs or enums",
        ));
    }
    if let Some(attr) = attrs.find("pin") {
        return Err(Error::new_spanned(
            attr,
            "#[pin] attribute may only be used on fields of structs or variants",
        ));
    }
    if let Some(attr) = attrs.find("kelvane") {
        return Err(Error::new_spanned(attr, "duplicate #[kelvane] attribute"));
    }
    // A `#[kelvane]` by another path before this one has attached the derive already.
    if attrs.iter().any(is_argument_attribute) {
        return Err(Error::new(
            Span::call_site(),
            "duplicate #[kelvane] attribute",
        ));
    }

    let krate = crate_path(&flatten_none(args.clone()))?;
    let attrs = &tokens[..tokens.len() - body.len()];
    let body = PinMarker::new(&krate).write(body);
    Ok(quote! {
        #attrs
        #[derive(#krate::__private::__KelvaneInternalDerive)]
        #[#krate::__private::pin(__private(#args))]
        #body
    })
}

/// Returns the item without the markers that the front end wrote on its fields and variants,
/// for the argument attribute whose parentheses hold `args`.
///
/// The markers are those of the crate path that the front end read from the same arguments.
pub(super) fn remove_markers(args: TokenStream, input: TokenStream) -> TokenStream {
    let args = hidden_list(args, Span::call_site()).ok().flatten();
    let krate = args
        .and_then(|(args, _)| crate_path(&flatten_none(args)).ok())
        .unwrap_or_default();
    let tokens: Vec<TokenTree> = input.into_iter().collect();
    PinMarker::new(&krate).remove(&tokens)
}

#[cfg(test)]
mod tests {
    use proc_macro2::TokenStream;

    use super::parse_attribute;

    fn tokens(source: &str) -> TokenStream {
        source
            .parse()
            .unwrap_or_else(|err| panic!("test tokens `{source}` do not lex: {err}"))
    }

    #[test]
    fn rewritten_item() {
        // `$derive` stands for the attached derive, `$pin` for the argument attribute's path
        // and the markers'.
        let cases = [
            ("", "struct S;", "$derive # [$pin (__private ())] struct S ;"),
            (
                "not valid at all ,",
                "/// Docs.\n#[derive(Debug)] #[repr(C)] pub(crate) enum E { #[pin] A(#[pin] u8) }",
                "# [doc = \" Docs.\"] # [derive (Debug)] # [repr (C)] $derive \
                 # [$pin (__private (not valid at all ,))] pub (crate) enum E { # [$pin] A (# [$pin] u8) }",
            ),
            (
                "project = P",
                "#[kelvane::kelvane] struct S<T> where T: Copy { #[pin] f: T }",
                "# [kelvane :: kelvane] $derive # [$pin (__private (project = P))] \
                 struct S < T > where T : Copy { # [$pin] f : T }",
            ),
        ];
        for (args, input, expected) in cases {
            let output = parse_attribute(&tokens(args), tokens(input))
                .unwrap_or_else(|err| panic!("`{input}` was rejected: {err}"));
            let expected = expected
                .replace(
                    "$derive",
                    "# [derive (:: kelvane :: __private :: __KelvaneInternalDerive)]",
                )
                .replace("$pin", ":: kelvane :: __private :: pin");
            assert_eq!(output.to_string(), expected, "for `{input}`");
        }
    }

    #[test]
    fn derive_path() {
        let cases = [
            ("crate = ::a::b, PinnedDrop", Ok(":: a :: b")),
            ("project = P, crate = \"kv\"", Ok("kv")),
            // Without `crate`, the derive reports what is wrong, as it is reached as always.
            ("foo", Ok(":: kelvane")),
            ("crate = kv, foo", Err("unexpected argument: foo")),
            ("foo, crate = kv", Err("unexpected argument: foo")),
            (
                "crate = kv::",
                Err("expected a path to the kelvane crate, such as `::kelvane` or `crate::reexport`"),
            ),
        ];
        for (args, expected) in cases {
            let output = parse_attribute(&tokens(args), tokens("struct S(#[pin] u8);"))
                .map(|output| output.to_string())
                .map_err(|err| err.to_string());
            let expected = expected.map(|path| {
                format!(
                    "# [derive ({path} :: __private :: __KelvaneInternalDerive)] \
                     # [{path} :: __private :: pin (__private ({}))] \
                     struct S (# [{path} :: __private :: pin] u8) ;",
                    tokens(args)
                )
            });
            assert_eq!(output, expected.map_err(str::to_owned), "for `{args}`");
        }
    }
}
