//! The `crate = path` argument, and the path through which generated code names the runtime crate.

use proc_macro2::{Span, TokenStream, TokenTree};
use quote::{quote, quote_spanned, ToTokens};
use syn::parse::{ParseStream, Parser};
use syn::{Error, Ident, LitStr, Path, Result, Token};

use super::same_name;

/// The path of the runtime crate in generated code: `::kelvane`, or the path given with
/// `crate = ...`.
#[derive(Debug, Default)]
pub(crate) struct CratePath(Option<TokenStream>);

impl CratePath {
    /// Reads the argument `crate = <path>` or `crate = "<path>"` that `input` starts with,
    /// failing when a path was already given.
    pub(crate) fn parse_argument(&mut self, input: ParseStream<'_>) -> Result<()> {
        let name: Token![crate] = input.parse()?;
        if input.is_empty() || input.peek(Token![,]) {
            return Err(Error::new(
                name.span,
                "expected `crate = <path>`, found `crate`",
            ));
        }
        let eq: Token![=] = input.parse()?;
        let value = argument_rest(input)?;
        if value.is_empty() {
            return Err(Error::new_spanned(
                quote!(#name #eq),
                "expected `crate = <path>`, found `crate =`",
            ));
        }
        let Some(path) = plain_path(&value) else {
            return Err(Error::new_spanned(
                value,
                "expected a path to the kelvane crate, such as `::kelvane` or `crate::reexport`",
            ));
        };
        if self.0.is_some() {
            return Err(Error::new_spanned(
                quote!(#name #eq #value),
                "duplicate `crate` argument",
            ));
        }
        self.0 = Some(path.into_token_stream());
        Ok(())
    }

    /// Fails when the given path starts with one of `params`, the generic parameters that
    /// would take its place where the generated code names the path.
    pub(crate) fn ensure_not_shadowed<'a>(
        &self,
        params: impl IntoIterator<Item = &'a Ident>,
    ) -> Result<()> {
        let first = self
            .0
            .as_ref()
            .and_then(|path| path.clone().into_iter().next());
        let Some(TokenTree::Ident(first)) = first else {
            return Ok(());
        };
        if params.into_iter().any(|param| same_name(param, &first)) {
            return Err(Error::new(
                first.span(),
                format!(
                    "`crate` path may not start with `{first}`, the name of a generic parameter"
                ),
            ));
        }
        Ok(())
    }

    /// The path, written at `span` when none was given; a given path keeps its own tokens and
    /// spans, since a path that a macro wrote (`$crate`) resolves by its own.
    pub(crate) fn at(&self, span: Span) -> TokenStream {
        match &self.0 {
            Some(path) => path.clone(),
            None => quote_spanned!(span=> ::kelvane),
        }
    }
}

impl ToTokens for CratePath {
    fn to_tokens(&self, tokens: &mut TokenStream) {
        tokens.extend(self.at(Span::call_site()));
    }
}

/// The tokens before the next comma, which ends the argument.
fn argument_rest(input: ParseStream<'_>) -> Result<TokenStream> {
    input.step(|cursor| {
        let mut rest = *cursor;
        let mut tokens = TokenStream::new();
        while let Some((token, next)) = rest.token_tree() {
            if matches!(&token, TokenTree::Punct(punct) if punct.as_char() == ',') {
                break;
            }
            tokens.extend([token]);
            rest = next;
        }
        Ok((tokens, rest))
    })
}

/// `value` read as a plain path (segments without generic arguments, with or without a
/// leading `::`), written as it is or inside a string literal.
fn plain_path(value: &TokenStream) -> Option<Path> {
    match syn::parse2::<LitStr>(value.clone()) {
        Ok(string) => string.parse_with(Path::parse_mod_style).ok(),
        Err(_) => Path::parse_mod_style.parse2(value.clone()).ok(),
    }
}

#[cfg(test)]
mod tests {
    use proc_macro2::{Delimiter, Group, Span, TokenStream, TokenTree};
    use syn::parse::{ParseStream, Parser};

    use super::CratePath;
    use crate::utils::type_and_const_params;

    /// `tokens` read as one `crate = ...` argument.
    fn parse(tokens: TokenStream) -> syn::Result<CratePath> {
        let parse = |input: ParseStream<'_>| {
            let mut krate = CratePath::default();
            krate.parse_argument(input)?;
            Ok(krate)
        };
        parse.parse2(tokens)
    }

    /// `tokens` read as one `crate = ...` argument: the path printed, or the error.
    fn read(tokens: TokenStream) -> String {
        match parse(tokens) {
            Ok(krate) => krate.at(Span::call_site()).to_string(),
            Err(err) => err.to_string(),
        }
    }

    #[test]
    fn paths_and_errors() {
        let malformed =
            "expected a path to the kelvane crate, such as `::kelvane` or `crate::reexport`";
        let cases = [
            ("crate = kv", "kv"),
            (
                "crate = ::mylib::__private::kelvane",
                ":: mylib :: __private :: kelvane",
            ),
            ("crate = crate::reexport", "crate :: reexport"),
            ("crate = self::r#kv", "self :: r#kv"),
            ("crate = \"::a::b\"", ":: a :: b"),
            ("crate", "expected `crate = <path>`, found `crate`"),
            ("crate =", "expected `crate = <path>`, found `crate =`"),
            ("crate kv", "expected `=`"),
            ("crate = 1", malformed),
            ("crate = a::", malformed),
            ("crate = a::<T>", malformed),
            ("crate = a b", malformed),
            ("crate = (a)", malformed),
            ("crate = \"a b\"", malformed),
            ("crate = \"\"", malformed),
            ("crate = b\"a\"", malformed),
        ];
        for (source, expected) in cases {
            let tokens = source.parse().expect("test tokens lex");
            assert_eq!(read(tokens), expected, "for `{source}`");
        }
    }

    #[test]
    fn path_from_a_macro_fragment() {
        // `$path:path` and `$string:literal` arrive in groups without delimiters.
        for value in ["::a::b", "\"::a::b\""] {
            let mut input: TokenStream = "crate =".parse().expect("test tokens lex");
            let group = Group::new(Delimiter::None, value.parse().expect("test tokens lex"));
            input.extend([TokenTree::Group(group)]);
            assert_eq!(read(input), ":: a :: b", "for {value} in a group");
        }
    }

    #[test]
    fn paths_shadowed_by_generic_parameters() {
        let shadowed = |name: &str| {
            Err(format!(
                "`crate` path may not start with `{name}`, the name of a generic parameter"
            ))
        };
        let cases = [
            ("crate = kv", "<kv>", shadowed("kv")),
            (
                "crate = kv::inner",
                "<'a, T, const kv: usize>",
                shadowed("kv"),
            ),
            ("crate = \"kv\"", "<kv: Clone>", shadowed("kv")),
            // A raw name is the plain one.
            ("crate = r#kv", "<kv>", shadowed("r#kv")),
            ("crate = kv", "<r#kv>", shadowed("kv")),
            // Lifetimes live apart, and a path that does not start with a name is not shadowed.
            ("crate = kv", "<'kv, Kv, const KV: u8>", Ok(())),
            ("crate = ::kv", "<kv>", Ok(())),
            ("crate = self::kv", "<kv>", Ok(())),
        ];
        for (source, generics, expected) in cases {
            let krate = parse(source.parse().expect("test tokens lex"))
                .unwrap_or_else(|err| panic!("`{source}` was rejected: {err}"));
            let parsed = syn::parse_str(generics)
                .unwrap_or_else(|err| panic!("test generics `{generics}` do not parse: {err}"));
            let actual = krate
                .ensure_not_shadowed(type_and_const_params(&parsed))
                .map_err(|err| err.to_string());
            assert_eq!(actual, expected, "for `{source}` with `{generics}`");
        }
        let generics = syn::parse_str("<kelvane>").expect("test generics parse");
        assert!(CratePath::default()
            .ensure_not_shadowed(type_and_const_params(&generics))
            .is_ok());
    }
}
