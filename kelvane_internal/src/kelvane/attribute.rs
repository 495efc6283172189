//! The `#[kelvane]` front end: checks the item and attaches the derive with the arguments.

use super::args::Args;
use crate::syntax::{
    flatten_none, ident_eq, Attribute, AttributeSlice, Cursor, Error, Result, Span, TokenStream,
    TokenTree, Visibility,
};
use crate::utils::CratePath;

/// Returns the item with the hidden derive and the argument attribute appended to its attributes.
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

    let krate = derive_crate(args)?;
    let attrs = &tokens[..tokens.len() - body.len()];
    Ok(quote! {
        #attrs
        #[derive(#krate::__private::__KelvaneInternalDerive)]
        #[pin(__private(#args))]
        #body
    })
}

/// The runtime crate's path through which the derive is attached: the one given with
/// `crate = ...`, else `::kelvane`.
///
/// The derive reports what is wrong with the arguments. Without `crate` it is reached as it
/// always is; with a `crate` argument among arguments that do not parse, there is no path
/// known to reach it, so the error is reported here.
fn derive_crate(args: &TokenStream) -> Result<CratePath> {
    let tokens = flatten_none(args.clone());
    match Args::parse(&tokens, Span::call_site()) {
        Ok(args) => Ok(args.krate),
        Err(err) if names_crate(&tokens) => Err(err),
        Err(_) => Ok(CratePath::default()),
    }
}

/// Whether `crate` stands among the arguments.
fn names_crate(args: &[TokenTree]) -> bool {
    args.iter()
        .any(|token| matches!(token, TokenTree::Ident(ident) if ident_eq(ident, "crate")))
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
        // `$derive` stands for the attached derive.
        let cases = [
            ("", "struct S;", "$derive # [pin (__private ())] struct S ;"),
            (
                "not valid at all ,",
                "/// Docs.\n#[derive(Debug)] #[repr(C)] pub(crate) enum E { A }",
                "# [doc = \" Docs.\"] # [derive (Debug)] # [repr (C)] $derive \
                 # [pin (__private (not valid at all ,))] pub (crate) enum E { A }",
            ),
            (
                "project = P",
                "#[kelvane::kelvane] struct S<T> where T: Copy { f: T }",
                "# [kelvane :: kelvane] $derive # [pin (__private (project = P))] \
                 struct S < T > where T : Copy { f : T }",
            ),
        ];
        for (args, input, expected) in cases {
            let output = parse_attribute(&tokens(args), tokens(input))
                .unwrap_or_else(|err| panic!("`{input}` was rejected: {err}"));
            let expected = expected.replace(
                "$derive",
                "# [derive (:: kelvane :: __private :: __KelvaneInternalDerive)]",
            );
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
            let output = parse_attribute(&tokens(args), tokens("struct S;"))
                .map(|output| output.to_string())
                .map_err(|err| err.to_string());
            let expected = expected.map(|path| {
                format!(
                    "# [derive ({path} :: __private :: __KelvaneInternalDerive)] \
                     # [pin (__private ({}))] struct S ;",
                    tokens(args)
                )
            });
            assert_eq!(output, expected.map_err(str::to_owned), "for `{args}`");
        }
    }
}
