//! The `#[kelvane]` front end: checks the item and attaches the derive with the arguments.

use proc_macro2::{TokenStream, TokenTree};
use quote::quote;
use syn::parse::{Parse, ParseStream};
use syn::{Attribute, Error, Result, Token, Visibility};

use super::args::Args;
use crate::utils::{CratePath, SliceExt};

/// The annotated item, split into its outer attributes and everything after them.
struct Input {
    attrs: Vec<Attribute>,
    body: TokenStream,
}

impl Parse for Input {
    fn parse(input: ParseStream<'_>) -> Result<Self> {
        let attrs = input.call(Attribute::parse_outer)?;

        let ahead = input.fork();
        ahead.parse::<Visibility>()?;
        if !ahead.peek(Token![struct]) && !ahead.peek(Token![enum]) {
            let item: TokenStream = input.parse()?;
            return Err(Error::new_spanned(
                item,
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

        Ok(Self {
            attrs,
            body: input.parse()?,
        })
    }
}

/// Returns the item with the hidden derive and the argument attribute appended to its attributes.
pub(super) fn parse_attribute(args: &TokenStream, input: TokenStream) -> Result<TokenStream> {
    let Input { attrs, body } = syn::parse2(input)?;
    let krate = derive_crate(args)?;
    Ok(quote! {
        #(#attrs)*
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
    match syn::parse2::<Args>(args.clone()) {
        Ok(args) => Ok(args.krate),
        Err(err) if names_crate(args) => Err(err),
        Err(_) => Ok(CratePath::default()),
    }
}

/// Whether `crate` stands among the arguments.
fn names_crate(args: &TokenStream) -> bool {
    args.clone()
        .into_iter()
        .any(|token| matches!(token, TokenTree::Ident(ident) if ident == "crate"))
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
