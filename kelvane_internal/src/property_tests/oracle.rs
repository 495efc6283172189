//! The `Self` rewrite as it was written on syn's syntax tree, the oracle of the token-level one.
//!
//! It distinguishes type paths, expression paths, struct patterns, macros and nested items by
//! syn's parse of field types and generics, where the crate's rewrite reads the same from
//! tokens alone.

use std::mem;

use proc_macro2::{Group, Span, TokenStream, TokenTree};
use quote::ToTokens;
use syn::parse::Parse;
use syn::visit_mut::{self, VisitMut};
use syn::{
    ExprPath, ExprStruct, Generics, Item, Macro, PatStruct, PatTupleStruct, Path, PathArguments,
    QSelf, Token, Type, TypePath, Visibility,
};

/// A copy of `node` whose top-level tokens carry `span`.
fn respan<T: Parse + ToTokens>(node: &T, span: Span) -> T {
    syn::parse2(respan_tokens(node.to_token_stream(), span))
        .unwrap_or_else(|err| panic!("internal error: a respanned type path does not parse: {err}"))
}

/// `tokens` with `span` on every top-level token tree; a group gets it on its delimiters only.
fn respan_tokens(tokens: TokenStream, span: Span) -> TokenStream {
    tokens
        .into_iter()
        .map(|mut token| {
            token.set_span(span);
            token
        })
        .collect()
}

/// Whether the identifier `name` occurs anywhere in `tokens`, groups included.
fn contains_ident(tokens: TokenStream, name: &str) -> bool {
    tokens.into_iter().any(|token| match token {
        TokenTree::Ident(ident) => ident == name,
        TokenTree::Group(group) => contains_ident(group.stream(), name),
        TokenTree::Literal(_) | TokenTree::Punct(_) => false,
    })
}

/// Whether `tokens` may declare a `Self` of their own, groups included: `impl`,
/// `trait`, `struct` or `enum` occurs in them, a `fn` that no parameter list follows, since
/// `fn(u8)` is a pointer type, or a `union` that a name follows.
fn declares_own_self(tokens: TokenStream) -> bool {
    let tokens: Vec<TokenTree> = tokens.into_iter().collect();
    tokens.iter().enumerate().any(|(at, token)| match token {
        TokenTree::Ident(ident) if ident == "fn" => !matches!(
            tokens.get(at + 1),
            Some(TokenTree::Group(group)) if group.delimiter() == proc_macro2::Delimiter::Parenthesis
        ),
        TokenTree::Ident(ident) if ident == "union" => {
            matches!(tokens.get(at + 1), Some(TokenTree::Ident(_)))
        }
        TokenTree::Ident(ident) => ["impl", "trait", "struct", "enum"]
            .iter()
            .any(|keyword| ident == keyword),
        TokenTree::Group(group) => declares_own_self(group.stream()),
        TokenTree::Literal(_) | TokenTree::Punct(_) => false,
    })
}

/// A visitor that replaces `Self` by the self type, leaving nested items alone.
pub(super) struct ReplaceReceiver<'a>(pub(super) &'a TypePath);

impl ReplaceReceiver<'_> {
    /// The tokens of `ty` with `Self` replaced; `ty` is printed once, and only a type that
    /// names `Self` somewhere, macro tokens included, is rewritten.
    pub(super) fn replaced_type(&mut self, ty: &Type) -> TokenStream {
        let tokens = ty.to_token_stream();
        if !contains_ident(tokens.clone(), "Self") {
            return tokens;
        }
        let mut ty = ty.clone();
        self.visit_type_mut(&mut ty);
        ty.into_token_stream()
    }

    /// A copy of `generics` with `Self` replaced, where clause included.
    pub(super) fn replaced_generics(&mut self, generics: &Generics) -> Generics {
        let mut generics = generics.clone();
        let where_clause = &generics.where_clause;
        if contains_ident(quote::quote!(#generics #where_clause), "Self") {
            self.visit_generics_mut(&mut generics);
        }
        generics
    }

    /// A fresh copy of the self type, at `span`.
    fn self_ty(&self, span: Span) -> TypePath {
        respan(self.0, span)
    }

    /// The first segment of `path` when it is a plain `Self` that a rewrite may replace.
    fn leading_self(path: &Path) -> Option<Span> {
        let first = path.segments.first()?;
        let replaceable =
            path.leading_colon.is_none() && first.ident == "Self" && first.arguments.is_none();
        replaceable.then(|| first.ident.span())
    }

    /// Rewrites `Self::X::Y` into `<$self_ty>::X::Y`, and a lone `Self` as an expression path.
    fn self_to_qself(&self, qself: &mut Option<QSelf>, path: &mut Path) {
        let Some(span) = Self::leading_self(path) else {
            return;
        };
        if path.segments.len() == 1 {
            self.self_to_expr_path(path);
            return;
        }
        *qself = Some(QSelf {
            lt_token: Token![<](span),
            ty: Box::new(Type::Path(self.self_ty(span))),
            position: 0,
            as_token: None,
            gt_token: Token![>](span),
        });
        let mut pairs = mem::take(&mut path.segments).into_pairs();
        path.leading_colon = pairs.next().and_then(|first| first.punct().copied());
        path.segments = pairs.collect();
    }

    /// The self type's path in turbofish form, `Foo::<T>`, at `span`.
    fn self_turbofish(&self, span: Span) -> Path {
        let mut path = self.self_ty(span).path;
        for segment in &mut path.segments {
            if let PathArguments::AngleBracketed(arguments) = &mut segment.arguments {
                if arguments.colon2_token.is_none() && !arguments.args.is_empty() {
                    arguments.colon2_token = Some(<Token![::]>::default());
                }
            }
        }
        path
    }

    /// Rewrites `Self`, `Self::V` and the like into the self type's path in turbofish form.
    fn self_to_expr_path(&self, path: &mut Path) {
        let Some(span) = Self::leading_self(path) else {
            return;
        };
        let old = mem::replace(path, self.self_turbofish(span));
        if old.segments.len() > 1 {
            path.segments.push_punct(<Token![::]>::default());
            path.segments.extend(old.segments.into_pairs().skip(1));
        }
    }

    /// Rewrites the tokens of a macro invocation; returns whether anything changed.
    fn visit_token_stream(&self, tokens: &mut TokenStream) -> bool {
        let input: Vec<TokenTree> = tokens.clone().into_iter().collect();
        let mut out = Vec::with_capacity(input.len());
        let mut modified = false;
        for token in &input {
            match token {
                TokenTree::Ident(ident) if ident == "Self" => {
                    modified = true;
                    out.extend(self.self_turbofish(ident.span()).into_token_stream());
                }
                TokenTree::Group(group) => {
                    let mut content = group.stream();
                    modified |= self.visit_token_stream(&mut content);
                    let mut new = Group::new(group.delimiter(), content);
                    new.set_span(group.span());
                    out.push(TokenTree::Group(new));
                }
                other => out.push(other.clone()),
            }
        }
        if modified {
            *tokens = out.into_iter().collect();
        }
        modified
    }
}

impl VisitMut for ReplaceReceiver<'_> {
    fn visit_type_mut(&mut self, ty: &mut Type) {
        let Type::Path(node) = ty else {
            visit_mut::visit_type_mut(self, ty);
            return;
        };
        if node.qself.is_none() && node.path.is_ident("Self") {
            *ty = Type::Path(self.self_ty(node.path.segments[0].ident.span()));
        } else {
            self.visit_type_path_mut(node);
        }
    }

    fn visit_type_path_mut(&mut self, ty: &mut TypePath) {
        if ty.qself.is_none() {
            self.self_to_qself(&mut ty.qself, &mut ty.path);
        }
        visit_mut::visit_type_path_mut(self, ty);
    }

    fn visit_expr_path_mut(&mut self, expr: &mut ExprPath) {
        if expr.qself.is_none() {
            self.self_to_qself(&mut expr.qself, &mut expr.path);
        }
        visit_mut::visit_expr_path_mut(self, expr);
    }

    fn visit_expr_struct_mut(&mut self, expr: &mut ExprStruct) {
        self.self_to_expr_path(&mut expr.path);
        visit_mut::visit_expr_struct_mut(self, expr);
    }

    fn visit_pat_struct_mut(&mut self, pat: &mut PatStruct) {
        self.self_to_expr_path(&mut pat.path);
        visit_mut::visit_pat_struct_mut(self, pat);
    }

    fn visit_pat_tuple_struct_mut(&mut self, pat: &mut PatTupleStruct) {
        self.self_to_expr_path(&mut pat.path);
        visit_mut::visit_pat_tuple_struct_mut(self, pat);
    }

    fn visit_path_mut(&mut self, path: &mut Path) {
        for segment in &mut path.segments {
            self.visit_path_arguments_mut(&mut segment.arguments);
        }
    }

    fn visit_item_mut(&mut self, item: &mut Item) {
        if let Item::Macro(item) = item {
            if item.mac.path.is_ident("macro_rules") {
                self.visit_macro_mut(&mut item.mac);
            }
        }
    }

    fn visit_macro_mut(&mut self, mac: &mut Macro) {
        if !declares_own_self(mac.tokens.clone()) {
            self.visit_token_stream(&mut mac.tokens);
        }
    }

    fn visit_visibility_mut(&mut self, _: &mut Visibility) {}
}
