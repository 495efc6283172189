//! The projection lifetime, the generics that carry it, and the visibility of generated items.

use proc_macro2::{Spacing, TokenStream, TokenTree};
use quote::ToTokens;
use syn::ext::IdentExt;
use syn::punctuated::{Pair, Punctuated};
use syn::visit_mut::{self, VisitMut};
use syn::{
    token, AngleBracketedGenericArguments, GenericArgument, GenericParam, Generics, Ident,
    Lifetime, LifetimeParam, Macro, PathArguments, PathSegment, PredicateType, Token, Type,
    TypeParamBound, TypePath, VisRestricted, Visibility, WherePredicate,
};

/// Lengthens `lifetime_name` with underscores until no lifetime declared in `generics`, nor any
/// lifetime in `field_types`, begins with it.
///
/// A `for<'pin>` inside a field type, also in a macro's tokens, would otherwise
/// shadow the projection lifetime in the generated types and impls that repeat
/// the field type. A field type can use only the item's lifetimes, `'static` and
/// those it declares, so counting every lifetime in it adds no other name.
pub(crate) fn determine_lifetime_name<'a>(
    lifetime_name: &mut String,
    generics: &Generics,
    field_types: impl IntoIterator<Item = &'a Type>,
) {
    struct CollectLifetimes(Vec<String>);

    // A mutable visitor on a copy, so that syn needs no `visit` feature: that feature
    // lengthens the build of the syn that kelvane shares with a user's other macros.
    impl VisitMut for CollectLifetimes {
        fn visit_lifetime_param_mut(&mut self, param: &mut LifetimeParam) {
            // `'r#pin` declares `'pin`, so the raw prefix must not hide a clash.
            self.0.push(format!("'{}", param.lifetime.ident.unraw()));
            visit_mut::visit_lifetime_param_mut(self, param);
        }

        // A binder in a macro's tokens may end up in the type: every lifetime in
        // them counts. (What the macro's own definition declares stays unseen.)
        fn visit_macro_mut(&mut self, mac: &mut Macro) {
            collect_token_lifetimes(mac.tokens.clone(), &mut self.0);
        }
    }

    let mut collector = CollectLifetimes(Vec::new());
    collector.visit_generics_mut(&mut generics.clone());
    for ty in field_types {
        collect_token_lifetimes(ty.to_token_stream(), &mut collector.0);
    }
    while collector
        .0
        .iter()
        .any(|declared| declared.starts_with(lifetime_name.as_str()))
    {
        lifetime_name.push('_');
    }
}

/// Records every lifetime in `tokens`, groups included: an apostrophe joined to an identifier.
fn collect_token_lifetimes(tokens: TokenStream, found: &mut Vec<String>) {
    let mut after_apostrophe = false;
    for token in tokens {
        match &token {
            TokenTree::Ident(ident) if after_apostrophe => {
                found.push(format!("'{}", ident.unraw()))
            }
            TokenTree::Group(group) => collect_token_lifetimes(group.stream(), found),
            TokenTree::Ident(_) | TokenTree::Punct(_) | TokenTree::Literal(_) => {}
        }
        after_apostrophe = matches!(
            &token,
            TokenTree::Punct(punct) if punct.as_char() == '\'' && punct.spacing() == Spacing::Joint
        );
    }
}

/// Inserts `lifetime` as the first parameter of `generics`.
pub(crate) fn insert_lifetime(generics: &mut Generics, lifetime: Lifetime) {
    generics.lt_token.get_or_insert_with(<Token![<]>::default);
    generics.gt_token.get_or_insert_with(<Token![>]>::default);
    generics
        .params
        .insert(0, GenericParam::Lifetime(LifetimeParam::new(lifetime)));
}

/// Inserts `lifetime` into `generics` and returns the predicate `$orig_ident $ty_generics: $lifetime`.
pub(crate) fn insert_lifetime_and_bound(
    generics: &mut Generics,
    lifetime: Lifetime,
    orig_generics: &Generics,
    orig_ident: &Ident,
) -> WherePredicate {
    insert_lifetime(generics, lifetime.clone());
    WherePredicate::Type(PredicateType {
        attrs: Vec::new(),
        lifetimes: None,
        bounded_ty: Type::Path(item_type(orig_ident, orig_generics)),
        colon_token: <Token![:]>::default(),
        bounds: Punctuated::from_iter([TypeParamBound::Lifetime(lifetime)]),
    })
}

/// The item's own type: its identifier followed by its generic arguments, e.g. `Foo<'a, T, N>`.
///
/// The arguments are the tokens `split_for_impl` would write, lifetimes first,
/// built directly rather than printed and parsed back.
pub(crate) fn item_type(ident: &Ident, generics: &Generics) -> TypePath {
    let arguments = if generics.params.is_empty() {
        PathArguments::None
    } else {
        let is_lifetime = |pair: &Pair<&GenericParam, &Token![,]>| {
            matches!(pair.value(), GenericParam::Lifetime(_))
        };
        let lifetimes = generics.params.pairs().filter(is_lifetime);
        let others = generics.params.pairs().filter(|pair| !is_lifetime(pair));
        let mut args = Punctuated::new();
        for pair in lifetimes.chain(others) {
            if !args.empty_or_trailing() {
                args.push_punct(<Token![,]>::default());
            }
            args.push_value(generic_argument(pair.value()));
            if let Some(comma) = pair.punct() {
                args.push_punct(**comma);
            }
        }
        PathArguments::AngleBracketed(AngleBracketedGenericArguments {
            colon2_token: None,
            lt_token: generics.lt_token.unwrap_or_default(),
            args,
            gt_token: generics.gt_token.unwrap_or_default(),
        })
    };
    TypePath {
        attrs: Vec::new(),
        qself: None,
        path: PathSegment {
            ident: ident.clone(),
            arguments,
        }
        .into(),
    }
}

/// The argument that names `param`: its lifetime or identifier, without bounds or default.
fn generic_argument(param: &GenericParam) -> GenericArgument {
    let ident = match param {
        GenericParam::Lifetime(param) => return GenericArgument::Lifetime(param.lifetime.clone()),
        GenericParam::Type(param) => &param.ident,
        GenericParam::Const(param) => &param.ident,
    };
    GenericArgument::Type(Type::Path(TypePath {
        attrs: Vec::new(),
        qself: None,
        path: ident.clone().into(),
    }))
}

/// The names of the type and const parameters of `generics`.
///
/// Inside the generated impls a path that starts with one of them names the
/// parameter; and where the item's type arguments are written out (`Foo<N>`),
/// a module of a const parameter's name would be taken for the argument.
pub(crate) fn type_and_const_params(generics: &Generics) -> impl Iterator<Item = &Ident> {
    generics.params.iter().filter_map(|param| match param {
        GenericParam::Type(param) => Some(&param.ident),
        GenericParam::Const(param) => Some(&param.ident),
        GenericParam::Lifetime(_) => None,
    })
}

/// The visibility of generated projections: `pub(crate)` for `pub`, anything else unchanged.
pub(crate) fn determine_visibility(vis: &Visibility) -> Visibility {
    let Visibility::Public(pub_token) = vis else {
        return vis.clone();
    };
    let span = pub_token.span;
    Visibility::Restricted(VisRestricted {
        pub_token: *pub_token,
        paren_token: token::Paren(span),
        in_token: None,
        path: Box::new(Ident::new("crate", span).into()),
    })
}

#[cfg(test)]
mod tests {
    use proc_macro2::Span;
    use quote::{quote, ToTokens};
    use syn::{Generics, ItemStruct, Lifetime, Visibility};

    use super::{determine_lifetime_name, determine_visibility, insert_lifetime_and_bound};

    fn parse<T: syn::parse::Parse>(source: &str) -> T {
        syn::parse_str(source).unwrap_or_else(|err| panic!("`{source}` does not parse: {err}"))
    }

    /// The identifier and generics, where clause included, of the struct `source`.
    fn item(source: &str) -> ItemStruct {
        parse(source)
    }

    /// `generics` printed with its where clause.
    fn print(generics: &Generics) -> String {
        let where_clause = &generics.where_clause;
        quote!(#generics #where_clause).to_string()
    }

    #[test]
    fn lifetime_name_avoids_every_declared_prefix() {
        let cases = [
            ("struct S;", "'pin"),
            ("struct S<'a, T>;", "'pin"),
            ("struct S<'pin, T>;", "'pin_"),
            ("struct S<'pin, 'pin_>;", "'pin__"),
            ("struct S<'pinned>;", "'pin_"),
            ("struct S<'pin_x>;", "'pin__"),
            ("struct S<'r#pin>;", "'pin_"),
            ("struct S<F> where for<'pin> F: Fn(&'pin u8);", "'pin_"),
            ("struct S<F: for<'pin> Fn(&'pin u8)>;", "'pin_"),
            (
                "struct S<F> where F: Into<for<'pin> fn(&'pin u8)>;",
                "'pin_",
            ),
            ("struct S<T: 'static>;", "'pin"),
            (
                "struct S<'a: 'pin, T: 'pin_x> where &'pinned T: Copy;",
                "'pin",
            ),
            ("struct S(for<'pin> fn(&'pin u8));", "'pin_"),
            (
                "struct S { f: Box<dyn for<'pin_> Fn(&'pin_ u8)> }",
                "'pin__",
            ),
            ("struct S<'a>(&'a u8, &'static u8);", "'pin"),
            ("struct S(m!(for<'pin> fn(&'pin u8)));", "'pin_"),
            ("struct S { f: Vec<m![{ 'pin_x }]> }", "'pin__"),
        ];
        for (source, expected) in cases {
            let item = item(source);
            let mut name = String::from("'pin");
            let field_types = item.fields.iter().map(|field| &field.ty);
            determine_lifetime_name(&mut name, &item.generics, field_types);
            assert_eq!(name, expected, "lifetime name for `{source}`");
        }
    }

    #[test]
    fn lifetime_goes_first_and_the_item_type_outlives_it() {
        for (source, generics, predicate) in [
            ("struct Foo;", "<'pin>", "Foo: 'pin"),
            ("struct Foo<'a, T>;", "<'pin, 'a, T>", "Foo<'a, T>: 'pin"),
            (
                "struct Foo<#[cfg(x)] T: Clone = u8, const N: usize = 3,> where T: Copy;",
                "<'pin, #[cfg(x)] T: Clone = u8, const N: usize = 3,> where T: Copy",
                "Foo<T, N,>: 'pin",
            ),
            (
                "struct Foo<'a, 'b: 'a, T: ?Sized + 'b, const N: usize>;",
                "<'pin, 'a, 'b: 'a, T: ?Sized + 'b, const N: usize>",
                "Foo<'a, 'b, T, N>: 'pin",
            ),
            (
                "struct Foo where u8: Copy;",
                "<'pin> where u8: Copy",
                "Foo: 'pin",
            ),
        ] {
            let ItemStruct {
                ident,
                generics: orig,
                ..
            } = item(source);
            let mut projected = orig.clone();
            let lifetime = Lifetime::new("'pin", Span::call_site());
            let bound = insert_lifetime_and_bound(&mut projected, lifetime, &orig, &ident);
            assert!(
                projected.lt_token.is_some() && projected.gt_token.is_some(),
                "brackets for `{source}`",
            );
            assert_eq!(
                print(&projected),
                print(&item(&format!("struct Foo{generics};")).generics),
                "generics for `{source}`",
            );
            assert_eq!(
                bound.to_token_stream().to_string(),
                parse::<syn::WherePredicate>(predicate)
                    .to_token_stream()
                    .to_string(),
                "predicate for `{source}`",
            );
        }
    }

    #[test]
    fn only_plain_pub_is_narrowed() {
        for (visibility, expected) in [
            ("pub", "pub(crate)"),
            ("pub(crate)", "pub(crate)"),
            ("pub(self)", "pub(self)"),
            ("pub(super)", "pub(super)"),
            ("pub(in crate::m)", "pub(in crate::m)"),
            ("", ""),
        ] {
            assert_eq!(
                determine_visibility(&parse::<Visibility>(visibility))
                    .to_token_stream()
                    .to_string(),
                parse::<Visibility>(expected).to_token_stream().to_string(),
                "visibility for `{visibility}`",
            );
        }
    }
}
